#include "platform/byte_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_open.h"
#include "platform/run_time_error.h"

namespace platform {

ByteReader::~ByteReader() {
  Close();
}

bool ByteReader::Open(std::string_view dos_path) {
  Close();
  name_ = std::string(dos_path);
  fd_ = OpenMapped(dos_path, O_RDONLY, nullptr);
  error_ = fd_ < 0 ? errno : 0;
  return fd_ >= 0;
}

std::uint64_t ByteReader::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0)
    return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

size_t ByteReader::Read(char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      ThrowFromErrno(errno, "read", name_, name_);
    if (n == 0)
      break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void ByteReader::Close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
