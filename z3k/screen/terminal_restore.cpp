#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include "z3k/screen/terminal_restore.h"

#include <curses.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/exit_cleanup.h"
#include "platform/terminal_device.h"

namespace z3k::screen {
namespace {

volatile sig_atomic_t g_terminal_active = 0;
char g_restore_bytes[512];
size_t g_restore_length = 0;

bool g_restore_registered = false;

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

}  // namespace

bool KeepTerminalMode(int tty_fd) {
  if (!platform::KeepTerminalModeOf(tty_fd))
    return false;
  RegisterRestore();
  return true;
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

void MarkFullScreen(bool on) {
  g_terminal_active = on ? 1 : 0;
}

bool InFullScreen() {
  return g_terminal_active != 0;
}

void ForgetTerminal() {
  g_terminal_active = 0;
  platform::ForgetTerminalMode();
}

void RestoreTerminalNow() {
  if (!g_terminal_active)
    return;
  g_terminal_active = 0;
  platform::PutTerminalBack(g_restore_bytes, g_restore_length);
}

}  // namespace z3k::screen
