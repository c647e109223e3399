#include "platform/cp437.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr std::array<char32_t, 128> kHighHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

bool NamesUtf8(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == '-')
      continue;
    folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return folded.find("utf8") != std::string::npos;
}

// The locale that the environment asks for, by the C library's order of precedence.
std::string_view RequestedLocale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0')
      return value;
  }
  return "C";
}

bool FindLocaleIsUtf8() {
  // The installed locale says which character set it has; a locale that is asked for but
  // not installed is judged by its name ("en_GB.UTF-8").
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0))
    return NamesUtf8(RequestedLocale());
  bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  ::freelocale(locale);
  return utf8;
}

bool IsGraphic(unsigned char byte) {
  return (byte >= 176 && byte <= 223) || byte == 254;
}

// The code-page-437 graphic that a code point stands for, or 0 when it is none.
unsigned char GraphicOf(char32_t code_point) {
  for (int byte = 176; byte < 256; ++byte) {
    if (IsGraphic(static_cast<unsigned char>(byte)) && kHighHalf[byte - 0x80] == code_point)
      return static_cast<unsigned char>(byte);
  }
  return 0;
}

// The number of bytes of the UTF-8 character that begins with `lead`; 0 for a byte that
// begins none.
size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

// The length of the well-formed UTF-8 character at the start of `text` and its code
// point; 0 when the text does not start with one.
size_t DecodeUtf8(std::string_view text, char32_t& code_point) {
  auto lead = static_cast<unsigned char>(text[0]);
  size_t length = Utf8Length(lead);
  if (length == 0 || length > text.size() || !IsValidUtf8(text.substr(0, length)))
    return 0;
  code_point = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    code_point = (code_point << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
  }
  return length;
}

// The ASCII form of the graphics in a text for a locale that is not UTF-8. As in a UTF-8
// locale, a text that is well-formed UTF-8 is taken as such, any other as code page 437.
std::string WithAsciiGraphics(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (!IsValidUtf8(text)) {
    for (char c : text) {
      auto byte = static_cast<unsigned char>(c);
      out.push_back(IsGraphic(byte) ? Cp437AsciiGlyph(byte) : c);
    }
    return out;
  }
  for (size_t i = 0; i < text.size();) {
    char32_t code_point = 0;
    size_t length = DecodeUtf8(text.substr(i), code_point);
    unsigned char graphic = length > 1 ? GraphicOf(code_point) : 0;
    if (graphic != 0) {
      out.push_back(Cp437AsciiGlyph(graphic));
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  }
  return true;
}

}  // namespace

bool LocaleIsUtf8() {
  static const bool utf8 = FindLocaleIsUtf8();
  return utf8;
}

char Cp437AsciiGlyph(unsigned char byte) {
  if (byte >= 32 && byte < 127)
    return static_cast<char>(byte);
  switch (byte) {
    case 0:
    case 255:
      return ' ';
    case 179:  // the vertical lines, single and double
    case 186:
      return '|';
    case 196:  // the horizontal lines
    case 205:
      return '-';
    case 16:
    case 26:
      return '>';
    case 17:
    case 27:
      return '<';
    case 7:  // the bullets
    case 249:
    case 250:
      return '.';
    case 24:
    case 30:
      return '^';
    case 25:
    case 31:
      return 'v';
    default:
      break;
  }
  if ((byte >= 176 && byte <= 178) || (byte >= 219 && byte <= 223) || byte == 254)
    return '#';
  if (byte >= 180 && byte <= 218)
    return '+';  // corners and junctions
  return '?';
}

bool ShowsAsItIs(std::string_view text, bool utf8_locale) {
  return utf8_locale ? IsValidUtf8(text) : IsAscii(text);
}

std::string ConsoleForm(std::string_view text, bool utf8_locale) {
  if (!utf8_locale)
    return WithAsciiGraphics(text);
  return IsValidUtf8(text) ? std::string(text) : Cp437ToUtf8(text);
}

char32_t Cp437ToCodePoint(unsigned char byte) {
  return byte < 0x80 ? char32_t{byte} : kHighHalf[byte - 0x80];
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Cp437ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// The second byte of a three- or four-byte form narrows what the lead allows: E0 and F0
// with a low second byte would be overlong forms of shorter ones, ED with a high one a
// surrogate (U+D800 to U+DFFF), F4 with a high one a code point above U+10FFFF. None of
// them is a character.
bool SecondByteFits(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0;
    case 0xED:
      return second <= 0x9F;
    case 0xF0:
      return second >= 0x90;
    case 0xF4:
      return second <= 0x8F;
    default:
      return true;
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // Console lines are mostly plain ASCII: pass over it eight bytes at a time.
    std::uint64_t word;
    while (i + sizeof word <= text.size()) {
      std::memcpy(&word, text.data() + i, sizeof word);
      if (word & 0x8080808080808080ULL)
        break;
      i += sizeof word;
    }
    if (i == text.size())
      break;
    auto b = static_cast<unsigned char>(text[i]);
    size_t follow = 0;
    if (b < 0x80) {
      follow = 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
      follow = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      follow = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      follow = 3;
    } else {
      return false;
    }
    if (follow > 0 && i + follow >= text.size())
      return false;
    for (size_t k = 1; k <= follow; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80)
        return false;
    }
    if (follow > 1 && !SecondByteFits(b, static_cast<unsigned char>(text[i + 1])))
      return false;
    i += follow + 1;
  }
  return true;
}

unsigned char Cp437UpperChar(unsigned char c) {
  if (c >= 'a' && c <= 'z')
    return static_cast<unsigned char>(c - 'a' + 'A');
  switch (c) {
    case 0x81:
      return 0x9A;  // u umlaut
    case 0x82:
      return 0x90;  // e acute
    case 0x84:
      return 0x8E;  // a umlaut
    case 0x86:
      return 0x8F;  // a ring
    case 0x87:
      return 0x80;  // c cedilla
    case 0x91:
      return 0x92;  // ae
    case 0x94:
      return 0x99;  // o umlaut
    case 0xA4:
      return 0xA5;  // n tilde
    default:
      return c;
  }
}

std::string Cp437UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Cp437UpperChar(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace platform
