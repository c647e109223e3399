/*
 * Gathers written bytes in a buffer and passes them to a descriptor once 64 KiB are held, or on
 * Flush, Sync and Close. Open and Adopt start a file, abandoning one still open. Close throws when
 * data cannot be written, while the destructor and move assignment go through Abandon, so a caller
 * that must know its data went out calls Close. An fd_ of -1 marks a closed writer.
 */
#include "platform/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/host_open.h"
#include "platform/run_time_error.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr size_t kWriteFlushAt = 1 << 16;

void WriteAll(int fd, const char* data, size_t size, const std::string& name,
              const fs::path& host) {
  // write may take only part of the data: if 4096 of 70000 bytes go out, the loop goes on with the
  // other 65904.
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      ThrowFromErrno(errno, "write", name, host.string(), true);
    // A zero result sets no errno and would repeat forever, so it is reported as a full disk.
    if (n == 0)
      ThrowFromErrno(ENOSPC, "write", name, host.string(), true);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

FileWriter::~FileWriter() {
  Abandon();
}

FileWriter::FileWriter(FileWriter&& other) noexcept {
  *this = std::move(other);
}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
  if (this != &other) {
    Abandon();
    // The source is left with -1, so its destructor does not close the descriptor that now belongs
    // here.
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    cut_at_close_ = other.cut_at_close_;
    written_ = other.written_;
    name_ = std::move(other.name_);
    host_ = std::move(other.host_);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

bool FileWriter::Open(std::string_view dos_path, Mode mode) {
  Abandon();
  name_ = std::string(dos_path);
  fd_ = OpenMapped(dos_path, OpenFlags(mode), &host_);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  error_ = 0;
  cut_at_close_ = mode == Mode::kOverwrite;
  written_ = 0;
  buffer_.clear();
  return true;
}

int FileWriter::OpenFlags(Mode mode) {
  switch (mode) {
    case Mode::kCreate:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case Mode::kAppend:
      return O_WRONLY | O_APPEND;
    case Mode::kOverwrite:
      return O_WRONLY | O_CREAT;
    case Mode::kCreateNew:
      return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return O_WRONLY;
}

FileWriter FileWriter::CreateOrThrow(std::string_view dos_path) {
  FileWriter writer;
  if (!writer.Open(dos_path, Mode::kCreate)) {
    ThrowFromErrno(writer.error(), "create", std::string(dos_path), HostText(dos_path), true);
  }
  return writer;
}

FileWriter FileWriter::CreateNewOrThrow(std::string_view dos_path) {
  FileWriter writer;
  if (!writer.Open(dos_path, Mode::kCreateNew)) {
    ThrowFromErrno(writer.error(), "create", std::string(dos_path), HostText(dos_path), true);
  }
  return writer;
}

FileWriter FileWriter::AppendOrThrow(std::string_view dos_path) {
  FileWriter writer;
  if (!writer.Open(dos_path, Mode::kAppend)) {
    ThrowFromErrno(writer.error(), "append", std::string(dos_path), HostText(dos_path), true);
  }
  return writer;
}

void FileWriter::Adopt(int fd, std::string name, fs::path host) {
  Abandon();
  fd_ = fd;
  // written_ counts from zero whatever the adopted descriptor's position is, so no cut is made
  // from it; CloseOverwritten cuts by the file position instead.
  cut_at_close_ = false;
  written_ = 0;
  name_ = std::move(name);
  host_ = std::move(host);
  buffer_.clear();
}

void FileWriter::Write(std::string_view bytes) {
  if (fd_ < 0)
    throw RunTimeError{kFileNotOpen, "write " + name_};
  // A piece as large as the buffer goes out as it is, without a copy.
  if (buffer_.empty() && bytes.size() >= kWriteFlushAt) {
    WriteAll(fd_, bytes.data(), bytes.size(), name_, host_);
    written_ += bytes.size();
    return;
  }
  // Bytes join whatever is already held, which keeps them in order: 65000 held and 1000 new make
  // 66000, past the limit of 65536, and all go out together.
  buffer_.append(bytes);
  if (buffer_.size() >= kWriteFlushAt)
    Flush();
}

void FileWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void FileWriter::Flush() {
  if (fd_ < 0)
    return;
  std::string pending;
  // The buffer is emptied before the write, so that if the write throws, a later Abandon does not
  // send the same bytes again.
  pending.swap(buffer_);
  WriteAll(fd_, pending.data(), pending.size(), name_, host_);
  written_ += pending.size();
  pending.clear();
  buffer_.swap(pending);  // keep the capacity
}

void FileWriter::Sync() {
  Flush();
  if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL) {
    ThrowFromErrno(errno, "write", name_, host_.string(), true);
  }
}

void FileWriter::CutToWritten() {
  // A device or a pipe cannot be cut (EINVAL) and holds no old content anyway.
  if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0 && errno != EINVAL) {
    ThrowFromErrno(errno, "write", name_, host_.string(), true);
  }
}

void FileWriter::Close() {
  if (fd_ < 0)
    return;
  Flush();
  // The cut follows the flush because written_ must count every byte: 40 bytes written over an old
  // 100 leave a file of 40.
  if (cut_at_close_)
    CutToWritten();
  // fd_ is cleared first, so a throw below leaves a closed writer. After EINTR Linux has already
  // released the descriptor, and a second close could hit another file's.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR)
    ThrowFromErrno(errno, "close", name_, host_.string(), true);
}

void FileWriter::Abandon() {
  if (fd_ < 0)
    return;
  try {
    Flush();
  } catch (const RunTimeError&) {
    // The caller is already leaving through another error.
  }
  // What was written stays, but never a tail of the old content behind it. The caller
  // is leaving through an error already: a failing cut is not reported on top of it.
  if (cut_at_close_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0)
    errno = 0;
  ::close(std::exchange(fd_, -1));
}

}  // namespace platform
