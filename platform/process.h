// Child programs: a program run in the foreground with the terminal handed over to it, as
// DOS ran the command processor from inside a program.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// A program run unattended, with its console output caught, as a nightly batch runs its
// steps.
struct CapturedRun {
  std::filesystem::path program;  // the program file itself; no PATH lookup
  std::vector<std::string> args{};
  std::filesystem::path directory{};  // where it runs; empty: this process's directory
  std::string input{};                // its standard input (a few keys); empty: /dev/null
};

// How a captured run ended: its exit code (128 + the signal for one that a signal ended),
// or, when it could not be started at all, the DOS error of that (as RunInForeground
// gives it, 3 for a directory that cannot be entered) in `start_error` and an exit code
// of -1.
struct CapturedEnd {
  int exit_code = -1;
  int start_error = 0;
};

// The most bytes of input a captured run takes: they are handed over before it starts.
constexpr std::size_t kCapturedInputMax = 4096;

// Runs the program directly (never through a shell) in a session of its own, so that it
// has no terminal to write past its output or to read keys from, with standard output
// and standard error together handed to `output` as they come. A signal that ends this
// process hangs the program up.
CapturedEnd RunCaptured(const CapturedRun& run,
                        const std::function<void(std::string_view bytes)>& output);

// The directory this program was started from, where the suite's other programs are
// installed beside it.
std::filesystem::path OwnProgramDirectory();

}  // namespace platform
