#include "platform/full_io.h"

#include <unistd.h>

#include <cerrno>

#include "platform/run_time_error.h"

namespace platform {

size_t ReadFully(int fd, char* data, size_t size, const std::string& name, long long offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = offset < 0 ? ::read(fd, data + done, size - done)
                           : ::pread(fd, data + done, size - done,
                                     static_cast<off_t>(offset + static_cast<long long>(done)));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      ThrowFromErrno(errno, "read", name, name);
    if (n == 0)
      break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t WriteFromSignal(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace platform
