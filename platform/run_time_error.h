// The one error path for file operations that end a program: the DOS run time's
// "Runtime error N at P." report, with N as the process exit code.
#pragma once

#include <functional>
#include <string>
#include <string_view>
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

// Thrown by the platform calls whose failure ends the program, caught by RunProgram (or
// by the one place of a program whose failures have a form of their own, such as a
// monitoring status line, which turns it into that form). On purpose no std::exception, so that no
// general handler takes it for a failure to recover from; a program that reports a failure itself
// calls the checked form of the call (Open, TryWrite, TryCommit), which returns it.
struct RunTimeError {
  int number;
  std::string place;        // the operation and the file, e.g. "open MSYS.LOG"
  std::string host_path{};  // the Linux file that was tried, absolute; empty when none
  // The file was named from the root of drive C (\MSYS\MSYS.LOG, C:\MSYS), which a missing
  // DOS_ROOT puts at the Linux root.
  bool from_drive_c_root = false;
};

// True when a DOS path starts at the root of drive C: "\msys", "c:\msys", "C:".
bool NamesDriveCRoot(std::string_view dos_path);

// True when neither DOS_ROOT nor DOS_DRIVE_C is set, so that drive C is the Linux root.
bool DriveCIsLinuxRoot();

// The RunTimeError for a DOS path that was not found or could not be used: the host path
// made absolute, and whether DOS_ROOT had a part in it.
RunTimeError ErrorAt(int number, const std::string& operation, std::string_view dos_path,
                     const std::string& host_path);

// Maps an errno value of a failed operation on `host_path` to its DOS error number.
// `writing` picks 101 rather than 100 for the plain I/O errors.
int DosErrorFromErrno(int error_number, const std::string& host_path, bool writing);

// Throws the RunTimeError for errno `error_number`, with place "<operation> <name>".
[[noreturn]] void ThrowFromErrno(int error_number, const std::string& operation,
                                 const std::string& name, const std::string& host_path,
                                 bool writing = false);

// The text of the report, "Runtime error N at P (/linux/path).", and, for a file not found
// from the root of drive C while DOS_ROOT is not set, a second line that says so.
std::string RunTimeErrorReport(const RunTimeError& error);

using ProgramBody = std::function<int(const std::vector<std::string>& args)>;

// What a program tells about itself for --help and --version.
struct ProgramInfo {
  std::string_view name;         // "kqtr"
  std::string_view own_version;  // "Z3K version 1.2" for a program with its own; may be empty
  std::string_view usage;        // what it does, its parameters, the files it reads and writes
};

// The version line: "z3k (QVX station utilities) 1.0, Z3K version 1.2".
std::string VersionLine(const ProgramInfo& info);

// The shared entry of every program. A first parameter of exactly "--help" or "-h" prints
// the usage, "--version" the version line, both on standard output with exit code 0 and
// before anything else is done; any other parameter, one that begins with "-" included,
// is the program's own. Otherwise runs `body` with the parameters (argv[1..]), flushes the
// console, and turns a RunTimeError into its report (on standard error) and exit code. A
// run whose standard output could not be written ends with 101, unless a run-time error
// ended it first.
int RunProgram(int argc, char** argv, const ProgramInfo& info, const ProgramBody& body);

// The same without help and version, for helper tools that are not installed.
int RunProgram(int argc, char** argv, const ProgramBody& body);

}  // namespace platform
