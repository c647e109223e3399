// Child programs: a program run in the foreground with the terminal handed over to it, as
// DOS ran the command processor from inside a program.
#pragma once

#include <string>

namespace platform {

// The errors of a program that could not be started, beside kFileNotFound and
// kAccessDenied, numbered as DOS numbers them.
enum StartError : int {
  kNotEnoughMemory = 8,
  kBadFormat = 11,
  kGeneralFailure = 31,
};

// Runs `program` (looked up in PATH when its name has no slash) with no arguments, in this
// process's environment and on its terminal, and waits for it to end. The program starts
// with the terminal signals at their defaults and none blocked; while it runs, Ctrl-C and
// Ctrl-\ are its own (this process ignores them, as system() does), and a signal that ends
// this process hangs the program up, so that it does not hold a terminal that nobody reads
// any more. Returns 0 when it ran, whatever it ended with, else the DOS error of the
// failure to start it: 2 not found, 5 access denied, 8 not enough memory, 11 not a
// program, 31 anything else.
int RunInForeground(const std::string& program);

}  // namespace platform
