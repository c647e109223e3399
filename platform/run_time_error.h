// The one error path for file operations that end a program: the DOS run time's
// "Runtime error N at P." report, with N as the process exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The DOS error numbers the programs can end with.
enum DosError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kReadError = 100,
  kWriteError = 101,
  kFileNotOpen = 103,
  kInvalidNumber = 106,
};

struct RunTimeError {
  int number;
  std::string place;  // the operation and the file, e.g. "open MSYS.LOG"
};

// Maps an errno value of a failed operation on `host_path` to its DOS error number.
// `writing` picks 101 rather than 100 for the plain I/O errors.
int DosErrorFromErrno(int error_number, const std::string& host_path, bool writing);

// Throws the RunTimeError for errno `error_number`, with place "<operation> <name>".
[[noreturn]] void ThrowFromErrno(int error_number, const std::string& operation,
                                 const std::string& name, const std::string& host_path,
                                 bool writing = false);

// The text of the report, "Runtime error N at P.".
std::string RunTimeErrorReport(const RunTimeError& error);

using ProgramBody = std::function<int(const std::vector<std::string>& args)>;

// The shared entry of every program: runs `body` with the parameters (argv[1..]),
// flushes the console, and turns a RunTimeError into its report and exit code.
int RunProgram(int argc, char** argv, const ProgramBody& body);

}  // namespace platform
