// The DOS shell: the command processor runs with the terminal handed over to it, and
// the screen is taken back when it ends.
#pragma once

#include <string>

#include "z3k/screen/screen.h"

namespace z3k::screen {

// The command processor: COMSPEC, else SHELL, else /bin/sh. A COMSPEC written as a DOS
// path (with a drive or a backslash) is mapped to its Linux path; a bare name is looked
// up in PATH.
std::string ShellCommand();

// Runs the command processor and waits for it to end; the caller redraws the screen
// afterwards. Returns 0 when it ran (whatever it ended with), else the DOS error number
// of the failure to start it: 2 not found, 5 access denied, 8 not enough memory,
// 11 not a program, 31 anything else.
int RunShell(Screen& screen);

}  // namespace z3k::screen
