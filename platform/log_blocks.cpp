/*
 * Reads a regular file at offsets through a descriptor borrowed from a TextReader or opened by
 * Open. Both ways meet in Take, which records the size and first bytes. ReadAt flags reads that
 * end too early, and ChangedSinceMade weighs that flag with the current size and head.
 */
#include "platform/log_blocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/dos_path.h"
#include "platform/full_io.h"
#include "platform/host_open.h"
#include "platform/run_time_error.h"

namespace platform {

BlockFile::BlockFile(const TextReader& reader) : name_(reader.name()) {
  struct stat st {};
  if (!reader.IsOpen() || ::fstat(reader.fd_, &st) != 0 || !S_ISREG(st.st_mode))
    return;
  Take(reader.fd_, static_cast<std::uint64_t>(st.st_size));
}

BlockFile::~BlockFile() {
  if (owned_)
    ::close(fd_);
}

bool BlockFile::Open(std::string_view dos_path) {
  name_ = std::string(dos_path);
  auto host = HostPath(dos_path);
  if (!host)
    return false;
  std::uint64_t size = 0;
  int fd = OpenPlainFile(AT_FDCWD, host->c_str(), O_RDONLY, size);
  if (fd < 0)
    return false;
  Take(fd, size);
  owned_ = true;
  return true;
}

void BlockFile::Take(int fd, std::uint64_t size) {
  fd_ = fd;
  size_ = size;
  // The kernel reads ahead further for a file that is read from start to end.
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Comes last because ReadHead uses fd_ and size_.
  head_ = ReadHead();
}

size_t BlockFile::ReadAt(std::uint64_t offset, char* data, size_t size) const {
  const size_t got = ReadFully(fd_, data, size, name_, static_cast<long long>(offset));
  // Only a stop before size_ counts: with size_ 100, asking 50 bytes at 80 and getting 20 is the
  // normal end, getting 10 is not.
  if (got < size && offset + got < size_)
    short_read_.store(true, std::memory_order_relaxed);
  return got;
}

std::string BlockFile::ReadHead() const {
  std::string head(static_cast<size_t>(std::min<std::uint64_t>(size_, kHeadSize)), '\0');
  head.resize(ReadFully(fd_, head.data(), head.size(), name_, 0));
  return head;
}

bool BlockFile::ChangedSinceMade() const {
  if (fd_ < 0)
    return false;
  struct stat st {};
  if (short_read_.load(std::memory_order_relaxed) || ::fstat(fd_, &st) != 0)
    return true;
  // ReadHead stops at the old size_, so appending passes: a 10-byte file grown to 50 still
  // compares 10 bytes.
  return static_cast<std::uint64_t>(st.st_size) < size_ || ReadHead() != head_;
}

}  // namespace platform
