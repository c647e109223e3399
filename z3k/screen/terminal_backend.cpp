// The screen on ncurses (terminal_glyphs.* says how a cell looks, terminal_restore.* puts
// the terminal back). The whole screen lives in the model; this file paints the model
// onto stdscr, so there are no child windows whose refreshes could wipe each other, and
// every cell carries its own colour pair rather than relying on a window background.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include "z3k/screen/terminal_backend.h"

#include <curses.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal_device.h"
#include "z3k/screen/terminal_glyphs.h"
#include "z3k/screen/terminal_restore.h"

namespace z3k::screen {
namespace {

bool g_backend_open = false;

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
  bool polling = false;  // reads return at once (KeyWaiting) rather than wait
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

  bool TerminalGone() const { return platform::TerminalHasGone(::fileno(tty)); }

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
  int fd = platform::OpenControllingTerminal();
  if (fd < 0)
    throw TerminalUnavailable("no terminal to show the screen on");
  // The restore is registered here, before ncurses starts: ncurses then leaves SIGINT
  // and SIGTERM to the registry's handlers.
  if (!KeepTerminalMode(fd)) {
    platform::CloseTerminal(fd);
    throw TerminalUnavailable("no terminal to show the screen on");
  }
  impl_->tty = ::fdopen(fd, "r+");
  if (impl_->tty == nullptr) {
    ForgetTerminal();
    platform::CloseTerminal(fd);
    throw TerminalUnavailable("no terminal to show the screen on");
  }

  // Only the character type follows the user's locale; number formats stay as they are.
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  impl_->saved_locale = locale ? locale : "C";
  std::setlocale(LC_CTYPE, "");
  impl_->utf8 = platform::CodesetIsUtf8();

  impl_->screen = ::newterm(nullptr, impl_->tty, impl_->tty);
  if (impl_->screen == nullptr) {
    std::fclose(impl_->tty);
    std::setlocale(LC_CTYPE, impl_->saved_locale.c_str());
    ForgetTerminal();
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
  MarkFullScreen(true);
  impl_->shown.MarkAllDirty();
}

TerminalBackend::~TerminalBackend() {
  Close();
}

void TerminalBackend::Close() {
  if (impl_->screen == nullptr)
    return;
  bool was_active = InFullScreen();
  ::endwin();
  MarkFullScreen(false);
  // What the program leaves standing (the title box after Quit) stays in view.
  if (was_active)
    impl_->WritePlainScreen(impl_->shown);
  ::delscreen(impl_->screen);
  impl_->screen = nullptr;
  std::fclose(impl_->tty);
  impl_->tty = nullptr;
  ForgetTerminal();
  std::setlocale(LC_CTYPE, impl_->saved_locale.c_str());
  g_backend_open = false;
}

void TerminalBackend::Show(const ScreenModel& model) {
  if (impl_->screen == nullptr || !InFullScreen())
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
  if (impl_->screen == nullptr || !InFullScreen())
    return;
  ::endwin();
  MarkFullScreen(false);
  impl_->WritePlainScreen(model);
}

void TerminalBackend::Resume() {
  if (impl_->screen == nullptr || InFullScreen())
    return;
  ::clearok(curscr, TRUE);
  ::doupdate();  // back in full-screen mode
  MarkFullScreen(true);
  impl_->repaint_all = true;
  impl_->pending.clear();
}

}  // namespace z3k::screen
