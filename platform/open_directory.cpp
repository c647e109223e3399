/*
 * Holds a directory descriptor from construction to destruction, keeping a failed open's errno
 * instead of throwing.
 */
#include "platform/open_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace fs = std::filesystem;

namespace platform {

// The parent path of a bare "a.txt" is empty, hence the ".".
OpenDirectory::OpenDirectory(const fs::path& host_dir)
    : host_path_(host_dir.empty() ? std::string(".") : host_dir.string()) {
  do {
    fd_ = ::open(host_path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  error_ = fd_ < 0 ? errno : 0;
}

OpenDirectory::~OpenDirectory() {
  if (fd_ >= 0)
    ::close(fd_);
}

}  // namespace platform
