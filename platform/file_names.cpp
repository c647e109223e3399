#include "platform/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/dos_path.h"
#include "platform/host_open.h"
#include "platform/run_time_error.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// What the path names, through a link too; none when it maps to nothing or names nothing.
std::optional<struct stat> StatThroughLinks(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  struct stat st {};
  if (!host || ::stat(host->c_str(), &st) != 0)
    return std::nullopt;
  return st;
}

}  // namespace

void EraseFile(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  if (!host)
    throw RunTimeError{kPathNotFound, "erase " + std::string(dos_path)};
  struct stat st {};
  // lstat looks at the name itself, so a link to a directory is not refused here: unlink removes
  // the link and leaves the directory.
  if (::lstat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw RunTimeError{kAccessDenied, "erase " + std::string(dos_path)};
  }
  if (::unlink(host->c_str()) != 0) {
    ThrowFromErrno(errno, "erase", std::string(dos_path), host->string());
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
  auto st = StatThroughLinks(dos_path);
  return st && S_ISDIR(st->st_mode);
}

bool IsPlainFile(std::string_view dos_path) {
  auto st = StatThroughLinks(dos_path);
  return st && S_ISREG(st->st_mode);
}

bool IsSpecialFile(std::string_view dos_path) {
  auto st = StatThroughLinks(dos_path);
  return st && !S_ISREG(st->st_mode) && !S_ISDIR(st->st_mode);
}

bool OthersMayChange(std::string_view dos_path) {
  auto st = StatThroughLinks(dos_path);
  if (!st)
    return false;
  const bool foreign_owner = st->st_uid != 0 && st->st_uid != ::geteuid();
  return foreign_owner || (st->st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace platform
