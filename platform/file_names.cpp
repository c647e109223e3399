#include "platform/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_path.h"
#include "platform/host_open.h"
#include "platform/run_time_error.h"

namespace fs = std::filesystem;

namespace platform {

void EraseFile(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  if (!host)
    throw RunTimeError{kPathNotFound, "erase " + std::string(dos_path)};
  struct stat st {};
  if (::lstat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw RunTimeError{kAccessDenied, "erase " + std::string(dos_path)};
  }
  if (::unlink(host->c_str()) != 0) {
    ThrowFromErrno(errno, "erase", std::string(dos_path), host->string());
  }
}

void RenameFile(std::string_view from, std::string_view to) {
  auto host_from = HostPath(from);
  auto host_to = HostPath(to);
  std::string place = std::string(from) + " to " + std::string(to);
  if (!host_from || !host_to)
    throw RunTimeError{kPathNotFound, "rename " + place};
  if (::renameat2(AT_FDCWD, host_from->c_str(), AT_FDCWD, host_to->c_str(), RENAME_NOREPLACE) !=
      0) {
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without the no-replace flag: test first, as DOS would refuse.
      if (::access(host_to->c_str(), F_OK) == 0)
        throw RunTimeError{kAccessDenied, "rename " + place};
      if (::rename(host_from->c_str(), host_to->c_str()) == 0)
        return;
      error = errno;
    }
    ThrowFromErrno(error, "rename", place, host_from->string());
  }
}

bool FileExists(std::string_view dos_path) {
  int fd = OpenMapped(dos_path, O_RDONLY, nullptr);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

bool NameExists(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  struct stat st {};
  return host && ::lstat(host->c_str(), &st) == 0;
}

bool IsDirectory(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  struct stat st {};
  return host && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPlainFile(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  struct stat st {};
  return host && ::stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void SyncDirectory(const fs::path& host_dir) {
  int fd = ::open(host_dir.empty() ? "." : host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  if (::fsync(fd) != 0 && errno != EINVAL) {
    int error = errno;
    ::close(fd);
    ThrowFromErrno(error, "sync directory", host_dir.string(), host_dir.string(), true);
  }
  ::close(fd);
}

}  // namespace platform
