#include "platform/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/console.h"
#include "platform/exit_cleanup.h"

namespace platform {
namespace {

// Standard input is read through a small buffer of our own, so that line reads and key
// reads take their characters from one stream in order.
struct InputBuffer {
  char data[4096];
  size_t start = 0;
  size_t end = 0;
  bool ended = false;
};

InputBuffer& Input() {
  static InputBuffer input;
  return input;
}

struct termios saved_mode;
volatile sig_atomic_t raw_active = 0;
bool handlers_installed = false;

// The terminal gets its mode back however the program ends: at exit, on an ending signal
// (with the run's temporaries removed, whichever handler was installed first) and on a
// crash.
void InstallRestoreHandlers() {
  if (handlers_installed)
    return;
  handlers_installed = true;
  RestoreOnExitAndSignals(RestoreKeyboard);
}

void EnterRawMode() {
  if (raw_active || !InputIsTerminal())
    return;
  if (tcgetattr(STDIN_FILENO, &saved_mode) != 0)
    return;
  InstallRestoreHandlers();
  struct termios raw = saved_mode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0)
    raw_active = 1;
}

bool FillInput() {
  InputBuffer& in = Input();
  if (in.ended)
    return false;
  while (true) {
    ssize_t n = ::read(STDIN_FILENO, in.data, sizeof in.data);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      in.ended = true;
      return false;
    }
    in.start = 0;
    in.end = static_cast<size_t>(n);
    return true;
  }
}

std::optional<char> NextChar() {
  InputBuffer& in = Input();
  if (in.start == in.end && !FillInput())
    return std::nullopt;
  return in.data[in.start++];
}

}  // namespace

bool InputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

void RestoreKeyboard() {
  if (raw_active) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_mode);
    raw_active = 0;
  }
}

std::optional<std::string> ReadTypedLine(size_t width) {
  FlushConsoles();
  RestoreKeyboard();  // a typed line is echoed and can be edited
  std::string line;
  bool any = false;
  while (auto c = NextChar()) {
    any = true;
    if (*c == '\n')
      break;
    if (line.size() < width)
      line.push_back(*c);
  }
  if (!any)
    return std::nullopt;
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

std::optional<unsigned char> ReadKey() {
  FlushConsoles();
  EnterRawMode();
  auto c = NextChar();
  RestoreKeyboard();
  if (!c)
    return std::nullopt;
  return static_cast<unsigned char>(*c);
}

bool KeyWaiting() {
  InputBuffer& in = Input();
  if (in.start < in.end)
    return true;
  if (in.ended)
    return false;
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

}  // namespace platform
