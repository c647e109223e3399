#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include "z3k/screen/terminal_glyphs.h"

#include <array>

#include "platform/cp437.h"

namespace z3k::screen {
namespace {

// The glyphs that code page 437 shows for its control codes.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};

}  // namespace

char32_t GlyphOf(unsigned char ch) {
  if (ch < 32)
    return kControlGlyphs[ch];
  if (ch == 127)
    return 0x2302;
  return platform::Cp437ToCodePoint(ch);
}

// Plain-text form of a cell for the lines shown while a child program has the terminal.
void AppendPlainGlyph(std::string& out, unsigned char ch, bool utf8) {
  if (utf8) {
    platform::AppendUtf8(out, GlyphOf(ch));
  } else {
    out.push_back(platform::Cp437AsciiGlyph(ch));
  }
}

std::optional<unsigned char> Cp437ByteOf(wint_t code_point) {
  for (int byte = 128; byte < 256; ++byte) {
    if (platform::Cp437ToCodePoint(static_cast<unsigned char>(byte)) ==
        static_cast<char32_t>(code_point)) {
      return static_cast<unsigned char>(byte);
    }
  }
  return std::nullopt;
}

namespace {

// The text-mode colour numbers run blue, green, cyan, red; curses counts red, green,
// yellow, blue.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

// Eight-colour terminals (xterm, screen, tmux, the Linux console) offer 64 colour pairs,
// and pair 0 is the terminal's own default colours, which need not be light grey on
// black. So 63 pairs are ours; the one combination left out is light grey on light grey,
// invisible anyway, drawn as blanks in black on light grey.
constexpr int kEightColourPairs = 63;

short EightColourPair(int foreground, int background) {
  if (foreground == kLightGrey && background == kLightGrey)
    foreground = kBlack;
  return static_cast<short>(1 + background * 8 + foreground);
}

}  // namespace

std::array<Style, 256> BuildStyles(ColourMode mode) {
  std::array<Style, 256> styles{};
  for (int a = 0; a < 256; ++a) {
    int foreground = a & 15;
    int background = (a >> 4) & 7;
    Style& style = styles[a];
    if (a & kBlink)
      style.attrs |= A_BLINK;
    switch (mode) {
      case ColourMode::kSixteenColours:
        style.pair = static_cast<short>(1 + background * 16 + foreground);
        break;
      case ColourMode::kEightColours:
        style.pair = EightColourPair(foreground & 7, background);
        if (foreground & 8)
          style.attrs |= A_BOLD;
        style.invisible = foreground == kLightGrey && background == kLightGrey;
        break;
      case ColourMode::kMonochrome:
        if (foreground & 8)
          style.attrs |= A_BOLD;
        if (background != kBlack)
          style.attrs |= A_REVERSE;
        break;
    }
  }
  return styles;
}

ColourMode SetUpColours() {
  if (!::has_colors() || ::start_color() == ERR)
    return ColourMode::kMonochrome;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    for (int background = 0; background < 8; ++background) {
      for (int foreground = 0; foreground < 16; ++foreground) {
        short fg = static_cast<short>(kCursesColour[foreground & 7] + (foreground & 8));
        ::init_pair(static_cast<short>(1 + background * 16 + foreground), fg,
                    kCursesColour[background]);
      }
    }
    return ColourMode::kSixteenColours;
  }
  if (COLORS >= 8 && COLOR_PAIRS > kEightColourPairs) {
    for (int background = 0; background < 8; ++background) {
      for (int foreground = 0; foreground < 8; ++foreground) {
        if (foreground == kLightGrey && background == kLightGrey)
          continue;
        ::init_pair(EightColourPair(foreground, background), kCursesColour[foreground],
                    kCursesColour[background]);
      }
    }
    return ColourMode::kEightColours;
  }
  return ColourMode::kMonochrome;
}

}  // namespace z3k::screen
