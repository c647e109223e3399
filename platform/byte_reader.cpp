/*
 * Reads a file's bytes through one descriptor, where -1 means that none is open, and keeps the DOS
 * name for error reports.
 */
#include "platform/byte_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/full_io.h"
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

// Gives 0 when no file is open or its status cannot be read, as well as for an empty file.
std::uint64_t ByteReader::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0)
    return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

size_t ByteReader::Read(char* data, size_t size) {
  return ReadFully(fd_, data, size, name_);
}

void ByteReader::Seek(std::uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
    ThrowFromErrno(errno, "seek", name_, name_);
}

void ByteReader::Close() {
  if (fd_ >= 0)
    ::close(fd_);
  // Lets Open and the destructor call Close again without closing a descriptor twice.
  fd_ = -1;
}

}  // namespace platform
