// The one file that speaks ncurses. The whole screen lives in the model; this file
// paints the model onto stdscr, so there are no child windows whose refreshes could wipe
// each other, and every cell carries its own colour pair rather than relying on a
// window background.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include "codec/screen/terminal_backend.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/exit_cleanup.h"

namespace z3k::screen {
namespace {

// --- What a signal handler needs: plain data, set up before the handlers go in. ---

volatile sig_atomic_t g_terminal_active = 0;
int g_tty_fd = -1;
struct termios g_shell_mode;
char g_restore_bytes[512];
size_t g_restore_length = 0;

bool g_restore_registered = false;
bool g_backend_open = false;

// Puts the terminal back with nothing but write and tcsetattr, which a signal handler
// may call.
void RestoreTerminalNow() {
  if (!g_terminal_active)
    return;
  g_terminal_active = 0;
  size_t done = 0;
  while (done < g_restore_length) {
    ssize_t n = ::write(g_tty_fd, g_restore_bytes + done, g_restore_length - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<size_t>(n);
  }
  ::tcsetattr(g_tty_fd, TCSANOW, &g_shell_mode);
}

// The terminal is put back however the program ends, through the platform's one registry
// of what a signal or the exit must undo, so that no layer's handler takes another's away.
void RegisterRestore() {
  if (g_restore_registered)
    return;
  g_restore_registered = true;
  platform::RestoreOnExitAndSignals(RestoreTerminalNow);
}

void AppendCapability(std::string& out, const char* name) {
  char* value = ::tigetstr(name);
  if (value != nullptr && value != reinterpret_cast<char*>(-1))
    out += value;
}

// The bytes that leave full-screen mode: plain attributes, a visible cursor, the
// keypad in its normal mode, and the terminal's normal screen (or, without one, the
// cursor on a fresh bottom line).
void PrepareRestoreBytes(int rows) {
  std::string bytes;
  AppendCapability(bytes, "sgr0");
  AppendCapability(bytes, "cnorm");
  AppendCapability(bytes, "rmkx");
  char* exit_ca = ::tigetstr("rmcup");
  if (exit_ca != nullptr && exit_ca != reinterpret_cast<char*>(-1) && *exit_ca != '\0') {
    bytes += exit_ca;
  } else {
    char* cup = ::tigetstr("cup");
    if (cup != nullptr && cup != reinterpret_cast<char*>(-1)) {
      bytes += ::tiparm(cup, rows - 1, 0);
    }
    bytes += "\r\n";
  }
  g_restore_length = std::min(bytes.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, bytes.data(), g_restore_length);
}

// --- Characters. ---

// The glyphs that code page 437 shows for its control codes.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};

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

// --- Attributes. ---

// The text-mode colour numbers run blue, green, cyan, red; curses counts red, green,
// yellow, blue.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

struct Style {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  bool invisible = false;  // drawn as a blank (same colour on same colour)
};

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

enum class ColourMode { kMonochrome, kEightColours, kSixteenColours };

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

std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos)
      end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

}  // namespace

struct TerminalBackend::Impl {
  FILE* tty = nullptr;
  SCREEN* screen = nullptr;
  std::string saved_locale;
  bool utf8 = false;
  std::array<Style, 256> styles{};
  ScreenModel shown;
  bool repaint_all = true;
  std::deque<Key> pending;
  bool polling = false;          // reads return at once (KeyWaiting) rather than wait
  int failed_reads_in_a_row = 0;

  bool TooSmall() const {
    int height = 0, width = 0;
    getmaxyx(stdscr, height, width);
    return height < kRows || width < kColumns;
  }

  void PaintTooSmallNotice() {
    int height = 0, width = 0;
    getmaxyx(stdscr, height, width);
    ::werase(stdscr);
    std::string notice = "This screen needs a terminal of at least " + std::to_string(kColumns) +
                         " x " + std::to_string(kRows) + "; this one is " + std::to_string(width) +
                         " x " + std::to_string(height) +
                         ". Make it larger to go on, or press Ctrl-C to leave.";
    int row = 0;
    for (const std::string& line : WrapWords(notice, std::max(width, 1))) {
      if (row >= height)
        break;
      ::mvwaddnstr(stdscr, row++, 0, line.c_str(), width);
    }
    ::curs_set(0);
    ::wnoutrefresh(stdscr);
    ::doupdate();
    repaint_all = true;
  }

  void PaintRow(int row) {
    if (utf8) {
      std::array<cchar_t, kColumns> cells{};
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& cell = shown.At(row, c);
        const Style& style = styles[cell.attr];
        unsigned char ch = style.invisible ? ' ' : cell.ch;
        wchar_t text[2] = {static_cast<wchar_t>(GlyphOf(ch)), L'\0'};
        ::setcchar(&cells[c - 1], text, style.attrs, style.pair, nullptr);
      }
      ::mvwadd_wchnstr(stdscr, row - 1, 0, cells.data(), kColumns);
    } else {
      std::array<chtype, kColumns + 1> cells{};
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& cell = shown.At(row, c);
        const Style& style = styles[cell.attr];
        unsigned char ch = style.invisible ? ' ' : cell.ch;
        // Without UTF-8 the frames and shades are drawn in ASCII, which every terminal
        // shows; the terminal's own line-drawing set depends on a TERM that fits.
        cells[c - 1] = static_cast<unsigned char>(platform::Cp437AsciiGlyph(ch)) | style.attrs |
                       COLOR_PAIR(style.pair);
      }
      ::mvwaddchnstr(stdscr, row - 1, 0, cells.data(), kColumns);
    }
  }

  void Paint(bool all_rows) {
    if (TooSmall()) {
      PaintTooSmallNotice();
      return;
    }
    if (repaint_all) {
      ::werase(stdscr);
      all_rows = true;
      repaint_all = false;
    }
    for (int row = 1; row <= kRows; ++row) {
      if (all_rows || shown.RowDirty(row))
        PaintRow(row);
    }
    switch (shown.cursor_shape()) {
      case CursorShape::kHidden:
        ::curs_set(0);
        break;
      case CursorShape::kNormal:
        ::curs_set(1);
        break;
      case CursorShape::kBlock:
        ::curs_set(2);
        break;
    }
    ::wmove(stdscr, shown.cursor_row() - 1, shown.cursor_column() - 1);
    ::wnoutrefresh(stdscr);
    ::doupdate();
  }

  // Once full-screen mode is left, the terminal shows its normal screen again (or the
  // full-screen one as it was): put the screen's text there as plain lines, so that
  // what follows (a shell's output, the prompt after the program) comes below it.
  void WritePlainScreen(const ScreenModel& model) {
    std::string text;
    char* clear = ::tigetstr("clear");
    if (clear != nullptr && clear != reinterpret_cast<char*>(-1))
      text += clear;
    int last_row = 0;
    for (int row = 1; row <= kRows; ++row) {
      if (!model.RowText(row).empty())
        last_row = row;
    }
    for (int row = 1; row <= last_row; ++row) {
      for (unsigned char ch : model.RowText(row)) AppendPlainGlyph(text, ch, utf8);
      text += "\r\n";
    }
    std::fputs(text.c_str(), tty);
    std::fflush(tty);
  }

  void HandleResize() {
    repaint_all = true;
    Paint(true);
  }

  // One read from ncurses: a key, nothing to pass on (a key to drop, a resize, an
  // interrupted wait, an escape sequence that is not known), or no key at all (none
  // waiting, or the terminal has gone).
  enum class Read { kKey, kNothing, kNoKey };

  Read ReadOne(Key& key) {
    wint_t ch = 0;
    errno = 0;
    int result = ::wget_wch(stdscr, &ch);
    if (result == ERR)
      return polling ? Read::kNoKey : AfterFailedRead();
    failed_reads_in_a_row = 0;
    if (result == KEY_CODE_YES && ch == KEY_RESIZE) {
      HandleResize();
      return Read::kNothing;
    }
    if (result == OK && ch == 27 && SkipUnknownSequence())
      return Read::kNothing;
    // What is typed while the notice stands could only act blindly.
    if (TooSmall())
      return Read::kNothing;
    std::optional<Key> translated = Translate(result, ch);
    if (!translated)
      return Read::kNothing;
    key = *translated;
    return Read::kKey;
  }

  // A waiting read that gave nothing. Only a terminal that has gone ends the reading:
  // ncurses also gives up a read that a resize interrupts in the middle of a character,
  // and the screen is then painted again for the size it may have now. A terminal that
  // fails read after read without a key is taken as gone as well.
  Read AfterFailedRead() {
    if (errno == EINTR)
      return Read::kNothing;
    constexpr int kFailedReadsAllowed = 100;
    if (TerminalGone() || ++failed_reads_in_a_row > kFailedReadsAllowed)
      return Read::kNoKey;
    ::napms(10);
    HandleResize();
    return Read::kNothing;
  }

  static bool TerminalGone() {
    struct pollfd p = {g_tty_fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
      return errno != EINTR;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  // After an Esc, the rest of an escape sequence that the terminal description does not
  // know (End as "\e[F" under a TERM that does not fit the terminal) is already waiting.
  // It is read whole and dropped, so that it is not taken as Esc followed by letters.
  // True when a sequence was dropped; a lone Esc has nothing of one behind it.
  bool SkipUnknownSequence() {
    wint_t ch = 0;
    int result = ReadWithin(ch);
    if (result != OK || (ch != '[' && ch != 'O')) {
      PutBack(result, ch);
      return false;
    }
    if (ch == 'O') {  // SS3: one more character
      result = ReadWithin(ch);
      if (result != OK)
        PutBack(result, ch);
      return true;
    }
    // CSI: parameter and intermediate characters, ended by one final character.
    constexpr int kLongestSequence = 16;
    for (int i = 0; i < kLongestSequence; ++i) {
      result = ReadWithin(ch);
      if (result != OK || ch < 0x20 || ch > 0x7E) {
        PutBack(result, ch);
        return true;
      }
      if (ch >= 0x40)
        return true;
    }
    return true;
  }

  // A read that waits only as long as the characters of one sequence take to come.
  int ReadWithin(wint_t& ch) {
    constexpr int kSequenceWaitMs = 25;
    ::wtimeout(stdscr, kSequenceWaitMs);
    int result = ::wget_wch(stdscr, &ch);
    ::wtimeout(stdscr, polling ? 0 : -1);
    return result;
  }

  static void PutBack(int result, wint_t ch) {
    if (result == OK) {
      ::unget_wch(static_cast<wchar_t>(ch));
    } else if (result == KEY_CODE_YES) {
      ::ungetch(static_cast<int>(ch));
    }
  }

  static std::optional<Key> Translate(int result, wint_t ch) {
    if (result == KEY_CODE_YES) {
      switch (ch) {
        case KEY_F(1):
          return Key::Named(KeyCode::kF1);
        case KEY_UP:
          return Key::Named(KeyCode::kUp);
        case KEY_DOWN:
          return Key::Named(KeyCode::kDown);
        case KEY_LEFT:
          return Key::Named(KeyCode::kLeft);
        case KEY_RIGHT:
          return Key::Named(KeyCode::kRight);
        case KEY_HOME:
          return Key::Named(KeyCode::kHome);
        case KEY_END:
          return Key::Named(KeyCode::kEnd);
        case KEY_PPAGE:
          return Key::Named(KeyCode::kPageUp);
        case KEY_NPAGE:
          return Key::Named(KeyCode::kPageDown);
        case KEY_ENTER:
          return Key::Enter();
        case KEY_BACKSPACE:
          return Key::Backspace();
        case KEY_MOUSE:
          return std::nullopt;
        default:
          return Key::Named(KeyCode::kOther);
      }
    }
    switch (ch) {
      case '\r':
      case '\n':
        return Key::Enter();
      case 27:
        return Key::Escape();
      case 8:
      case 127:
        return Key::Backspace();
      default:
        break;
    }
    if (ch < 128)
      return Key::Char(static_cast<unsigned char>(ch));
    if (auto byte = Cp437ByteOf(ch))
      return Key::Char(*byte);
    return Key::Named(KeyCode::kOther);
  }
};

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {
  if (g_backend_open)
    throw TerminalUnavailable("the terminal is already in use");
  int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    throw TerminalUnavailable("no terminal to show the screen on");
  if (::tcgetattr(fd, &g_shell_mode) != 0) {
    ::close(fd);
    throw TerminalUnavailable("no terminal to show the screen on");
  }
  impl_->tty = ::fdopen(fd, "r+");
  if (impl_->tty == nullptr) {
    ::close(fd);
    throw TerminalUnavailable("no terminal to show the screen on");
  }
  g_tty_fd = fd;

  // Only the character type follows the user's locale; number formats stay as they are.
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  impl_->saved_locale = locale ? locale : "C";
  std::setlocale(LC_CTYPE, "");
  impl_->utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;

  // The registry's handlers go in first: ncurses then leaves SIGINT and SIGTERM to them.
  RegisterRestore();
  impl_->screen = ::newterm(nullptr, impl_->tty, impl_->tty);
  if (impl_->screen == nullptr) {
    std::fclose(impl_->tty);
    std::setlocale(LC_CTYPE, impl_->saved_locale.c_str());
    g_tty_fd = -1;
    const char* term = std::getenv("TERM");
    throw TerminalUnavailable(std::string("the terminal type \"") + (term ? term : "") +
                              "\" is not known");
  }
  ::set_term(impl_->screen);
  g_backend_open = true;
  ::cbreak();  // Ctrl-C still interrupts, and the handlers above restore the terminal
  ::noecho();
  ::nonl();
  ::keypad(stdscr, TRUE);
  ::meta(stdscr, TRUE);
  ::set_escdelay(25);  // otherwise Esc waits a second to be sure it starts no sequence
  ::scrollok(stdscr, FALSE);
  impl_->styles = BuildStyles(SetUpColours());
  PrepareRestoreBytes(LINES);
  g_terminal_active = 1;
  impl_->shown.MarkAllDirty();
}

TerminalBackend::~TerminalBackend() {
  Close();
}

void TerminalBackend::Close() {
  if (impl_->screen == nullptr)
    return;
  bool was_active = g_terminal_active;
  ::endwin();
  g_terminal_active = 0;
  // What the program leaves standing (the title box after Quit) stays in view.
  if (was_active)
    impl_->WritePlainScreen(impl_->shown);
  ::delscreen(impl_->screen);
  impl_->screen = nullptr;
  std::fclose(impl_->tty);
  impl_->tty = nullptr;
  g_tty_fd = -1;
  std::setlocale(LC_CTYPE, impl_->saved_locale.c_str());
  g_backend_open = false;
}

void TerminalBackend::Show(const ScreenModel& model) {
  if (impl_->screen == nullptr || !g_terminal_active)
    return;
  for (int row = 1; row <= kRows; ++row) {
    if (!model.RowDirty(row))
      continue;
    for (int c = 1; c <= kColumns; ++c) impl_->shown.Put(row, c, model.At(row, c));
  }
  impl_->shown.SetCursor(model.cursor_row(), model.cursor_column());
  impl_->shown.SetCursorShape(model.cursor_shape());
  impl_->Paint(false);
  impl_->shown.ClearDirty();
}

Key TerminalBackend::ReadKey(const ScreenModel& model) {
  Show(model);
  if (impl_->screen == nullptr)
    throw KeysEnded();
  while (true) {
    if (!impl_->pending.empty()) {
      Key key = impl_->pending.front();
      impl_->pending.pop_front();
      return key;
    }
    Key key;
    switch (impl_->ReadOne(key)) {
      case Impl::Read::kKey:
        return key;
      case Impl::Read::kNothing:
        break;
      case Impl::Read::kNoKey:
        throw KeysEnded();  // a blocking read that gives nothing: the terminal has gone
    }
  }
}

bool TerminalBackend::KeyWaiting() {
  if (impl_->screen == nullptr)
    return false;
  if (!impl_->pending.empty())
    return true;
  ::nodelay(stdscr, TRUE);
  impl_->polling = true;
  bool found = false;
  for (int tries = 0; tries < 64 && !found; ++tries) {
    Key key;
    Impl::Read read = impl_->ReadOne(key);
    if (read == Impl::Read::kKey) {
      impl_->pending.push_back(key);
      found = true;
    } else if (read != Impl::Read::kNothing) {
      break;
    }
  }
  ::nodelay(stdscr, FALSE);
  impl_->polling = false;
  return found;
}

void TerminalBackend::DiscardTypeAhead() {
  impl_->pending.clear();
  if (impl_->screen != nullptr)
    ::flushinp();
}

void TerminalBackend::Delay(const ScreenModel& model, int milliseconds) {
  Show(model);
  if (milliseconds > 0)
    ::napms(milliseconds);
}

void TerminalBackend::Beep() {
  if (impl_->screen != nullptr)
    ::beep();
}

void TerminalBackend::Suspend(const ScreenModel& model) {
  if (impl_->screen == nullptr || !g_terminal_active)
    return;
  ::endwin();
  g_terminal_active = 0;
  impl_->WritePlainScreen(model);
}

void TerminalBackend::Resume() {
  if (impl_->screen == nullptr || g_terminal_active)
    return;
  ::clearok(curscr, TRUE);
  ::doupdate();  // back in full-screen mode
  g_terminal_active = 1;
  impl_->repaint_all = true;
  impl_->pending.clear();
}

}  // namespace z3k::screen
