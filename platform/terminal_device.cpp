/*
 * Opens and probes the terminal, and keeps one descriptor with its mode in globals, from which
 * PutTerminalBack restores it until ForgetTerminalMode clears the descriptor.
 */
#include "platform/terminal_device.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/full_io.h"

namespace platform {
namespace {

// Plain data, set up before the screen takes the terminal, for the signal handler.
int g_kept_fd = -1;
struct termios g_kept_mode;

}  // namespace

int OpenControllingTerminal() {
  return ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
}

void CloseTerminal(int fd) {
  if (fd >= 0)
    ::close(fd);
}

bool TerminalHasGone(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  // The zero timeout keeps this from blocking, and an interrupted poll counts as still there.
  if (::poll(&p, 1, 0) < 0)
    return errno != EINTR;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool CodesetIsUtf8() {
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

bool KeepTerminalModeOf(int fd) {
  if (::tcgetattr(fd, &g_kept_mode) != 0)
    return false;
  // Set only after the mode was read, since a descriptor of 0 or more tells PutTerminalBack that
  // there is a mode to restore.
  g_kept_fd = fd;
  return true;
}

void PutTerminalBack(const char* bytes, size_t length) {
  const int fd = g_kept_fd;
  if (fd < 0)
    return;
  WriteFromSignal(fd, bytes, length);
  ::tcsetattr(fd, TCSANOW, &g_kept_mode);
}

void ForgetTerminalMode() {
  g_kept_fd = -1;
}

}  // namespace platform
