/*
 * Holds one directory descriptor from construction to destruction, keeping errno when the open
 * fails.
 */
#include "platform/open_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_open.h"

namespace fs = std::filesystem;

namespace platform {

// An empty path becomes ".", since openat fails on an empty string.
OpenDirectory::OpenDirectory(const fs::path& host_dir)
    : host_path_(host_dir.empty() ? std::string(".") : host_dir.string()) {
  fd_ = OpenAt(AT_FDCWD, host_path_.c_str(), O_RDONLY | O_DIRECTORY);
  error_ = fd_ < 0 ? errno : 0;
}

OpenDirectory::~OpenDirectory() {
  if (fd_ >= 0)
    ::close(fd_);
}

}  // namespace platform
