#include "platform/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos_path.h"
#include "platform/host_open.h"
#include "platform/run_time_error.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr size_t kWriteFlushAt = 1 << 16;

// Writes all of `data`, through short writes and EINTR; 0, or the errno of the failure
// (ENOSPC for a write that wrote nothing).
int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    if (n == 0)
      return ENOSPC;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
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
  if (!TryWrite(bytes))
    ThrowFailure();
}

bool FileWriter::TryWrite(std::string_view bytes) {
  if (fd_ < 0)
    return Failed(EBADF);
  // A piece as large as the buffer goes out as it is, without a copy.
  if (buffer_.empty() && bytes.size() >= kWriteFlushAt) {
    if (int error = WriteAll(fd_, bytes.data(), bytes.size()))
      return Failed(error);
    written_ += bytes.size();
    return true;
  }
  buffer_.append(bytes);
  return buffer_.size() < kWriteFlushAt || TryFlush();
}

void FileWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void FileWriter::Flush() {
  if (!TryFlush())
    ThrowFailure();
}

bool FileWriter::TryFlush() {
  if (fd_ < 0)
    return true;
  std::string pending;
  pending.swap(buffer_);
  int error = WriteAll(fd_, pending.data(), pending.size());
  if (error == 0)
    written_ += pending.size();
  pending.clear();
  buffer_.swap(pending);  // keep the capacity
  return error == 0 || Failed(error);
}

void FileWriter::Sync() {
  if (!TrySync())
    ThrowFailure();
}

bool FileWriter::TrySync() {
  if (!TryFlush())
    return false;
  return fd_ < 0 || ::fsync(fd_) == 0 || errno == EINVAL || Failed(errno);
}

bool FileWriter::CutToWritten() {
  // A device or a pipe cannot be cut (EINVAL) and holds no old content anyway.
  return ::ftruncate(fd_, static_cast<off_t>(written_)) == 0 || errno == EINVAL || Failed(errno);
}

void FileWriter::Close() {
  if (!TryClose())
    ThrowFailure();
}

bool FileWriter::TryClose() {
  if (fd_ < 0)
    return true;
  if (!TryFlush() || (cut_at_close_ && !CutToWritten())) {
    Abandon();
    return false;
  }
  int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0 || errno == EINTR || Failed(errno, "close");
}

bool FileWriter::Failed(int error_number, const char* operation) {
  error_ = error_number;
  failed_operation_ = operation;
  return false;
}

void FileWriter::ThrowFailure() const {
  ThrowFromErrno(error_, failed_operation_, name_, host_.string(), true);
}

void FileWriter::Abandon() {
  if (fd_ < 0)
    return;
  // The caller is leaving through another error already: what was written stays, but
  // never a tail of the old content behind it, and a failure here is not reported on top.
  const int error = error_;
  const char* failed_operation = failed_operation_;
  TryFlush();
  if (cut_at_close_)
    CutToWritten();
  error_ = error;
  failed_operation_ = failed_operation;
  ::close(std::exchange(fd_, -1));
}

}  // namespace platform
