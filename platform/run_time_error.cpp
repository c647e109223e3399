#include "platform/run_time_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace platform {

int DosErrorFromErrno(int error_number, const std::string& host_path, bool writing) {
  switch (error_number) {
    case ENOENT: {
      // DOS tells a missing file from a missing directory on the way to it.
      std::error_code ec;
      std::filesystem::path parent = std::filesystem::path(host_path).parent_path();
      if (parent.empty() || std::filesystem::is_directory(parent, ec)) return kFileNotFound;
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

void ThrowFromErrno(int error_number, const std::string& operation, const std::string& name,
                    const std::string& host_path, bool writing) {
  throw RunTimeError{DosErrorFromErrno(error_number, host_path, writing), operation + " " + name};
}

std::string RunTimeErrorReport(const RunTimeError& error) {
  return "Runtime error " + std::to_string(error.number) + " at " + error.place + ".";
}

namespace {

// A program started with its standard input closed would give that number to the first
// file it opens, and its keyboard reads would then take their answers from that file (and
// move its read position). /dev/null in its place reads as an input that has ended.
void OccupyClosedStandardInput() {
  if (::fcntl(STDIN_FILENO, F_GETFD) >= 0 || errno != EBADF) return;
  int fd = ::open("/dev/null", O_RDONLY);
  if (fd > STDIN_FILENO) {
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
  }
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramBody& body) {
  OccupyClosedStandardInput();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  int code = 0;
  try {
    code = body(args);
  } catch (const RunTimeError& error) {
    RestoreKeyboard();
    Console().Line(RunTimeErrorReport(error));
    code = error.number;
  } catch (const std::bad_alloc&) {
    RestoreKeyboard();
    Console().Line(RunTimeErrorReport({203, "memory allocation"}));
    code = 203;
  }
  RestoreKeyboard();
  if (!Console().Flush()) {
    std::fputs("Runtime error 101 at write standard output.\n", stderr);
    if (code == 0) code = kWriteError;
  }
  return code;
}

}  // namespace platform
