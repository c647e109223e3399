/*
 * Opens files by host or DOS path, with every route ending in OpenAt. OpenMapped turns a DOS path
 * into a host path and hands it to OpenHost, which inspects read-only descriptors; OpenPlainFile
 * calls OpenAt itself. A failed open returns -1.
 */
#include "platform/host_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/run_time_error.h"

namespace fs = std::filesystem;

namespace platform {

int OpenAt(int dir_fd, const char* host, int flags) {
  int fd;
  do {
    fd = ::openat(dir_fd, host, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenHost(int dir_fd, const char* host, int flags, bool* is_regular) {
  int fd = OpenAt(dir_fd, host, flags);
  // O_RDONLY is 0, so the access bits are masked and compared; for write modes is_regular keeps
  // the caller's value.
  if (fd >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
    struct stat st {};
    bool known = ::fstat(fd, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
      ::close(fd);
      // Set after close, which may change errno itself.
      errno = EACCES;  // DOS cannot open a directory as a file
      return -1;
    }
    if (is_regular)
      *is_regular = known && S_ISREG(st.st_mode);
  }
  return fd;
}

int OpenPlainFile(int dir_fd, const char* host, int flags, std::uint64_t& size) {
  int fd = OpenAt(dir_fd, host, flags);
  if (fd < 0)
    return -1;
  struct stat st {};
  // Tested on the open descriptor, so the entry cannot be swapped between check and use.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

int OpenMapped(std::string_view dos_path, int flags, fs::path* host_out, bool* is_regular) {
  auto host = HostPath(dos_path);
  if (!host) {
    errno = ENOTDIR;  // a drive without a root: path not found
    return -1;
  }
  if (host_out)
    *host_out = *host;
  return OpenHost(AT_FDCWD, host->c_str(), flags, is_regular);
}

}  // namespace platform
