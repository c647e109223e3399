// The terminal itself, for the menu's screen: opening it, telling whether it has gone, and
// keeping its mode so that a signal handler can put it back.
#pragma once

#include <cstddef>

namespace platform {

// Opens the controlling terminal (/dev/tty) for reading and writing; -1 when there is none.
int OpenControllingTerminal();

// Closes a descriptor that OpenControllingTerminal gave.
void CloseTerminal(int fd);

// True when the terminal `fd` has hung up or reports an error: it is gone for good.
bool TerminalHasGone(int fd);

// True when the character type of the locale in force now is UTF-8.
bool CodesetIsUtf8();

// Takes the mode of the terminal `fd` as the one to put back; false when `fd` is no
// terminal. One terminal mode is kept at a time.
bool KeepTerminalModeOf(int fd);

// Writes `bytes` whole to the kept terminal and puts its kept mode back. Uses nothing but
// write and tcsetattr, so a signal handler may call it; nothing when no mode is kept.
void PutTerminalBack(const char* bytes, size_t length);

// The kept terminal is given back: PutTerminalBack does nothing any more.
void ForgetTerminalMode();

}  // namespace platform
