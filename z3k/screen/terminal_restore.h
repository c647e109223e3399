// Putting the terminal back when the program ends while the screen is shown: at exit, on
// an ending signal and on a crash. What the restore needs is plain data, set up before
// the screen takes the terminal, and the restore uses nothing but write and tcsetattr,
// which a signal handler may call.
#pragma once

namespace z3k::screen {

// Takes the mode of the terminal `tty_fd` as the one to put back, and registers the
// restore with the platform's registry (once per program) before anyone else's handler
// can go in. False when `tty_fd` is no terminal.
bool KeepTerminalMode(int tty_fd);

// The bytes that leave full-screen mode on a terminal of `rows` lines, taken from the
// terminal description that curses has set up.
void PrepareRestoreBytes(int rows);

// Full-screen mode is on (a restore has work to do) or off.
void MarkFullScreen(bool on);
bool InFullScreen();

// The terminal is given back: nothing is restored on it any more.
void ForgetTerminal();

// Leaves full-screen mode and puts the terminal's mode back; nothing when full-screen
// mode is off.
void RestoreTerminalNow();

}  // namespace z3k::screen
