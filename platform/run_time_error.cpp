#include "platform/run_time_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/keyboard.h"
#include "platform/station_lock.h"

namespace platform {

int DosErrorFromErrno(int error_number, const std::string& host_path, bool writing) {
  switch (error_number) {
    case ENOENT: {
      // DOS tells a missing file from a missing directory on the way to it.
      std::error_code ec;
      std::filesystem::path parent = std::filesystem::path(host_path).parent_path();
      if (parent.empty() || std::filesystem::is_directory(parent, ec))
        return kFileNotFound;
      return kPathNotFound;
    }
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ETXTBSY:
      return kAccessDenied;
    case EBADF:
      return kFileNotOpen;
    default:
      return writing ? kWriteError : kReadError;
  }
}

namespace {

// An empty variable counts as none, as the path mapping takes it.
bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool NamesDriveCRoot(std::string_view dos_path) {
  if (dos_path.starts_with('\\'))
    return true;
  return dos_path.size() >= 2 && (dos_path[0] == 'c' || dos_path[0] == 'C') && dos_path[1] == ':';
}

RunTimeError ErrorAt(int number, const std::string& operation, std::string_view dos_path,
                     const std::string& host_path) {
  RunTimeError error{number, operation + " " + std::string(dos_path)};
  // Some callers only know the name they opened; the Linux file is then found again. It
  // is made absolute now, since the program may change its directory before the report.
  std::string host = host_path;
  if (host == dos_path) {
    auto mapped = HostPath(dos_path);
    host = mapped ? mapped->string() : std::string();
  }
  if (!host.empty()) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(host, ec);
    error.host_path = ec ? host : absolute.lexically_normal().string();
  }
  error.from_drive_c_root = NamesDriveCRoot(dos_path);
  return error;
}

void ThrowFromErrno(int error_number, const std::string& operation, const std::string& name,
                    const std::string& host_path, bool writing) {
  throw ErrorAt(DosErrorFromErrno(error_number, host_path, writing), operation, name, host_path);
}

bool DriveCIsLinuxRoot() {
  return !IsSet("DOS_ROOT") && !IsSet("DOS_DRIVE_C");
}

std::string RunTimeErrorReport(const RunTimeError& error) {
  std::string report = "Runtime error " + std::to_string(error.number) + " at " + error.place;
  // A place that names the Linux file already (an ordinary Linux path) needs no repeat.
  if (!error.host_path.empty() && !error.place.ends_with(" " + error.host_path)) {
    report += " (" + error.host_path + ")";
  }
  report += ".";
  bool not_found = error.number == kFileNotFound || error.number == kPathNotFound;
  if (not_found && error.from_drive_c_root && DriveCIsLinuxRoot()) {
    report +=
        "\nDOS_ROOT is not set, so C:\\ is /; set it to the directory that stands for "
        "drive C.";
  }
  return report;
}

std::string VersionLine(const ProgramInfo& info) {
  std::string line = std::string(info.name) + " (QVX station utilities) " QVX_SUITE_VERSION;
  if (!info.own_version.empty())
    line += ", " + std::string(info.own_version);
  return line;
}

namespace {

// A program started with its standard input closed would give that number to the first
// file it opens, and its keyboard reads would then take their answers from that file (and
// move its read position). /dev/null in its place reads as an input that has ended.
void OccupyClosedStandardInput() {
  if (::fcntl(STDIN_FILENO, F_GETFD) >= 0 || errno != EBADF)
    return;
  int fd = ::open("/dev/null", O_RDONLY);
  if (fd > STDIN_FILENO) {
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
  }
}

// Help and version come before anything else the program does, and only as the first
// parameter: everywhere else these words are whatever the program takes them for.
std::optional<int> AnswerHelpOrVersion(const std::vector<std::string>& args,
                                       const ProgramInfo& info) {
  if (args.empty())
    return std::nullopt;
  if (args[0] == "--help" || args[0] == "-h") {
    Console().Write(info.usage);
  } else if (args[0] == "--version") {
    Console().Line(VersionLine(info));
  } else {
    return std::nullopt;
  }
  return 0;
}

int RunBody(const std::vector<std::string>& args, const ProgramBody& body) {
  int code = 0;
  bool ended_by_error = false;
  try {
    code = body(args);
  } catch (const RunTimeError& error) {
    RestoreKeyboard();
    ErrorConsole().Line(RunTimeErrorReport(error));
    code = error.number;
    ended_by_error = true;
  } catch (const std::bad_alloc&) {
    RestoreKeyboard();
    ErrorConsole().Line(RunTimeErrorReport({203, "memory allocation"}));
    code = 203;
    ended_by_error = true;
  }
  RestoreKeyboard();
  // Output that never arrived is a failed run: an exit code that means something else
  // (hourlvl's hour, a program's own 0 or 1) must not hide it from the batch file.
  if (!Console().Flush()) {
    ErrorConsole().Line("Runtime error 101 at write standard output.");
    if (!ended_by_error)
      code = kWriteError;
  }
  return code;
}

std::vector<std::string> Parameters(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& info, const ProgramBody& body) {
  OccupyClosedStandardInput();
  AdoptHandedDownLocks();
  return RunBody(Parameters(argc, argv), [&](const std::vector<std::string>& parameters) {
    if (auto code = AnswerHelpOrVersion(parameters, info))
      return *code;
    return body(parameters);
  });
}

int RunProgram(int argc, char** argv, const ProgramBody& body) {
  OccupyClosedStandardInput();
  AdoptHandedDownLocks();
  return RunBody(Parameters(argc, argv), body);
}

}  // namespace platform
