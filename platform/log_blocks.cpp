#include "platform/log_blocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos_path.h"
#include "platform/full_io.h"
#include "platform/run_time_error.h"

namespace platform {

BlockFile::~BlockFile() {
  if (fd_ >= 0)
    ::close(fd_);
}

bool BlockFile::Open(std::string_view dos_path) {
  name_ = std::string(dos_path);
  auto host = HostPath(dos_path);
  if (!host)
    return false;
  int fd;
  do {
    fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // The kernel reads ahead further for a file that is read from start to end.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

size_t BlockFile::ReadAt(std::uint64_t offset, char* data, size_t size) const {
  return ReadFully(fd_, data, size, name_, static_cast<long long>(offset));
}

}  // namespace platform
