#include "platform/text_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/dos_path.h"
#include "platform/exit_cleanup.h"
#include "platform/run_time_error.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr size_t kReadBufferSize = 1 << 17;
constexpr size_t kWriteFlushAt = 1 << 16;
constexpr char kCtrlZ = 0x1a;

// Opens `host` (relative to the directory `dir_fd`, or to the working directory with
// AT_FDCWD). A file opened for reading is looked at once: a directory cannot be opened as
// a file, and `is_regular` tells the reader whether a short read means the end.
int OpenHost(int dir_fd, const char* host, int flags, bool* is_regular) {
  int fd;
  do {
    fd = ::openat(dir_fd, host, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
    struct stat st {};
    bool known = ::fstat(fd, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
      ::close(fd);
      errno = EACCES;  // DOS cannot open a directory as a file
      return -1;
    }
    if (is_regular) *is_regular = known && S_ISREG(st.st_mode);
  }
  return fd;
}

int OpenMapped(std::string_view dos_path, int flags, fs::path* host_out,
               bool* is_regular = nullptr) {
  auto host = HostPath(dos_path);
  if (!host) {
    errno = ENOTDIR;  // a drive without a root: path not found
    return -1;
  }
  if (host_out) *host_out = *host;
  return OpenHost(AT_FDCWD, host->c_str(), flags, is_regular);
}

std::string HostText(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  return host ? host->string() : std::string(dos_path);
}

void WriteAll(int fd, const char* data, size_t size, const std::string& name,
              const fs::path& host) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowFromErrno(errno, "write", name, host.string(), true);
    if (n == 0) ThrowFromErrno(ENOSPC, "write", name, host.string(), true);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporaries ".<name>.<pid>.tmp" of runs that no longer live.
void RemoveStaleTemporaries(const fs::path& target) {
  std::string prefix = "." + target.filename().string() + ".";
  std::error_code ec;
  for (auto it = fs::directory_iterator(target.parent_path(), ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
    std::string pid_text = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
    // A number too large for a process id is no temporary of ours: leave the file alone
    // rather than end the run over it.
    pid_t pid = 0;
    const char* end = pid_text.data() + pid_text.size();
    if (std::from_chars(pid_text.data(), end, pid).ptr != end) continue;
    if (ProcessIsGone(pid)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// The file that replacing `host` replaces: the real file behind a symbolic link, not the
// link.
fs::path RealTarget(const fs::path& host) {
  std::error_code ec;
  fs::path target = fs::absolute(host, ec);
  if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);
  return target;
}

// A device or a pipe holds no content to keep whole, and a rename would put a plain file
// in its place (a link to /dev/null would replace /dev/null itself): such a target is
// written straight.
bool IsWrittenStraight(const struct stat& st) { return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode); }

// DOS does not rewrite a read-only file, and a rename would replace a file that the user
// may not write only because the directory allows it: such a file is refused (EACCES).
bool MayRewrite(const fs::path& target) {
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// OpenDirectory

OpenDirectory::OpenDirectory(const fs::path& host_dir)
    : host_path_(host_dir.empty() ? std::string(".") : host_dir.string()) {
  do {
    fd_ = ::open(host_path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  error_ = fd_ < 0 ? errno : 0;
}

OpenDirectory::~OpenDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

// ---------------------------------------------------------------------------------------
// TextReader

TextReader::~TextReader() { Close(); }

TextReader::TextReader(TextReader&& other) noexcept { *this = std::move(other); }

TextReader& TextReader::operator=(TextReader&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    ended_ = other.ended_;
    regular_ = other.regular_;
    ctrl_z_ = other.ctrl_z_;
    last_line_ended_ = other.last_line_ended_;
    name_ = std::move(other.name_);
    buffer_ = std::move(other.buffer_);
    start_ = other.start_;
    end_ = other.end_;
    keep_ctrl_z_inside_ = other.keep_ctrl_z_inside_;
    ctrl_z_inside_ = other.ctrl_z_inside_;
    held_ctrl_z_ = other.held_ctrl_z_;
  }
  return *this;
}

bool TextReader::Open(std::string_view dos_path) {
  Close();
  name_ = std::string(dos_path);
  return Opened(OpenMapped(dos_path, O_RDONLY, nullptr, &regular_));
}

bool TextReader::OpenIn(const OpenDirectory& dir, std::string_view name) {
  Close();
  // The name is given whole to openat: it ends with a zero, and the full path (built
  // in the room of the last one) is kept for the reports.
  name_.assign(dir.host_path()).append("/").append(name);
  const char* name_in_dir = name_.c_str() + dir.host_path().size() + 1;
  return Opened(OpenHost(dir.fd(), name_in_dir, O_RDONLY, &regular_));
}

bool TextReader::Opened(int fd) {
  fd_ = fd;
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  error_ = 0;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kReadBufferSize);
  start_ = end_ = 0;
  ended_ = false;
  ctrl_z_inside_ = false;
  held_ctrl_z_ = 0;
  ctrl_z_ = false;
  last_line_ended_ = true;
  return true;
}

TextReader TextReader::OpenOrThrow(std::string_view dos_path) {
  TextReader reader;
  if (!reader.Open(dos_path)) {
    ThrowFromErrno(reader.error(), "open", std::string(dos_path), HostText(dos_path));
  }
  return reader;
}

TextReader TextReader::OpenOrCreate(std::string_view dos_path, std::string_view initial_text,
                                    bool* created) {
  if (created) *created = false;
  TextReader reader;
  if (reader.Open(dos_path)) return reader;
  if (reader.error() == ENOENT) {
    FileWriter fresh;
    if (fresh.Open(dos_path, FileWriter::Mode::kCreateNew)) {
      try {
        fresh.Write(initial_text);
        fresh.Close();
      } catch (const RunTimeError&) {
        fresh.Abandon();
        ::unlink(fresh.host_path().c_str());
        throw;
      }
      if (created) *created = true;
    } else if (fresh.error() != EEXIST) {
      ThrowFromErrno(fresh.error(), "create", std::string(dos_path), HostText(dos_path), true);
    }
    // Created now, or by another run a moment ago; a link that leads nowhere stays
    // missing and is reported so.
    if (reader.Open(dos_path)) return reader;
  }
  ThrowFromErrno(reader.error(), "open", std::string(dos_path), HostText(dos_path));
}

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TextReader::Fill() {
  if (ended_ || fd_ < 0) return false;
  if (keep_ctrl_z_inside_) return FillKeepingCtrlZ();
  while (true) {
    ssize_t n = ::read(fd_, buffer_.get(), kReadBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowFromErrno(errno, "read", name_, name_);
    start_ = 0;
    end_ = static_cast<size_t>(n);
    if (n == 0) {
      ended_ = true;
      return false;
    }
    // A plain file gives less than was asked for only at its end: the read that would
    // return nothing is spared (for a tree of small messages, one call in five).
    if (regular_ && static_cast<size_t>(n) < kReadBufferSize) ended_ = true;
    if (const void* ctrl_z = std::memchr(buffer_.get(), kCtrlZ, end_)) {
      end_ = static_cast<size_t>(static_cast<const char*>(ctrl_z) - buffer_.get());
      ended_ = true;
      ctrl_z_ = true;
    }
    return end_ > 0;
  }
}

bool TextReader::FillKeepingCtrlZ() {
  // The Ctrl-Zs that ended the last block go first, as it is now known that more follows
  // them (all of them Ctrl-Zs; they are the end mark if nothing else follows).
  size_t held = std::exchange(held_ctrl_z_, 0);
  std::memset(buffer_.get(), kCtrlZ, held);
  while (true) {
    ssize_t n = ::read(fd_, buffer_.get() + held, kReadBufferSize - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowFromErrno(errno, "read", name_, name_);
    start_ = end_ = 0;
    if (n == 0) {
      ended_ = true;
      if (held > 0) ctrl_z_ = true;
      return false;
    }
    size_t filled = held + static_cast<size_t>(n);
    size_t data_end = filled;
    while (data_end > 0 && buffer_[data_end - 1] == kCtrlZ) --data_end;
    if (data_end == 0 && filled < kReadBufferSize) {
      held = filled;  // Ctrl-Zs only so far: the next read tells what they are
      continue;
    }
    // A block of nothing but Ctrl-Zs is given as text: no end mark is that long.
    if (data_end == 0) data_end = filled;
    held_ctrl_z_ = filled - data_end;
    end_ = data_end;
    if (std::memchr(buffer_.get(), kCtrlZ, end_)) ctrl_z_inside_ = true;
    return true;
  }
}

int TextReader::PeekByte() {
  if (start_ == end_ && !Fill()) return -1;
  return static_cast<unsigned char>(buffer_[start_]);
}

void TextReader::ReadLine(std::string& line, size_t width) {
  line.clear();
  size_t raw_length = 0;  // characters of the line before its end, CR included
  char last = 0;
  // Keep one character past the width, to tell a CR of the line end from text.
  const size_t keep = width == kWholeLine ? kWholeLine : width + 1;
  last_line_ended_ = false;
  while (start_ < end_ || Fill()) {
    const char* data = buffer_.get() + start_;
    size_t available = end_ - start_;
    const char* newline = static_cast<const char*>(std::memchr(data, '\n', available));
    size_t segment = newline ? static_cast<size_t>(newline - data) : available;
    if (line.size() < keep) line.append(data, std::min(segment, keep - line.size()));
    if (segment > 0) last = data[segment - 1];
    raw_length += segment;
    if (newline) {
      start_ += segment + 1;
      last_line_ended_ = true;
      break;
    }
    start_ = end_;
  }
  if (ctrl_z_ && start_ == end_) last_line_ended_ = true;
  size_t length = raw_length;
  if (length > 0 && last == '\r') --length;
  line.resize(std::min(length, width));
}

std::string TextReader::ReadLine(size_t width) {
  std::string line;
  ReadLine(line, width);
  return line;
}

void TextReader::SkipLine() {
  std::string ignored;
  ReadLine(ignored, 0);
}

std::int32_t TextReader::ReadNumber() {
  int c;
  while ((c = PeekByte()) >= 0 && c <= ' ') ++start_;
  if (c < 0) return 0;
  std::string token;
  while ((c = PeekByte()) > ' ') {
    token.push_back(static_cast<char>(c));
    ++start_;
  }
  size_t i = 0;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    i = 1;
  }
  if (i == token.size()) throw RunTimeError{kInvalidNumber, "read number " + name_};
  std::int64_t value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') throw RunTimeError{kInvalidNumber, "read number " + name_};
    value = value * 10 + (token[i] - '0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
      throw RunTimeError{kInvalidNumber, "read number " + name_};
    }
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) {
    throw RunTimeError{kInvalidNumber, "read number " + name_};
  }
  return static_cast<std::int32_t>(value);
}

void TextReader::Rewind() {
  if (fd_ < 0) return;
  if (::lseek(fd_, 0, SEEK_SET) < 0) ThrowFromErrno(errno, "seek", name_, name_);
  start_ = end_ = 0;
  ended_ = false;
  held_ctrl_z_ = 0;
  ctrl_z_ = false;
  last_line_ended_ = true;
}

// ---------------------------------------------------------------------------------------
// FileWriter

FileWriter::~FileWriter() { Abandon(); }

FileWriter::FileWriter(FileWriter&& other) noexcept { *this = std::move(other); }

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
  if (this != &other) {
    Abandon();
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

FileWriter FileWriter::OverwriteOrThrow(std::string_view dos_path) {
  FileWriter writer;
  if (!writer.Open(dos_path, Mode::kOverwrite)) {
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
  cut_at_close_ = false;
  written_ = 0;
  name_ = std::move(name);
  host_ = std::move(host);
  buffer_.clear();
}

void FileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) throw RunTimeError{kFileNotOpen, "write " + name_};
  // A piece as large as the buffer goes out as it is, without a copy.
  if (buffer_.empty() && bytes.size() >= kWriteFlushAt) {
    WriteAll(fd_, bytes.data(), bytes.size(), name_, host_);
    written_ += bytes.size();
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kWriteFlushAt) Flush();
}

void FileWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void FileWriter::Flush() {
  if (fd_ < 0) return;
  std::string pending;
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
  if (fd_ < 0) return;
  Flush();
  if (cut_at_close_) CutToWritten();
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) ThrowFromErrno(errno, "close", name_, host_.string(), true);
}

void FileWriter::Abandon() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const RunTimeError&) {
    // The caller is already leaving through another error.
  }
  // What was written stays, but never a tail of the old content behind it. The caller
  // is leaving through an error already: a failing cut is not reported on top of it.
  if (cut_at_close_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) errno = 0;
  ::close(std::exchange(fd_, -1));
}

// ---------------------------------------------------------------------------------------
// ByteReader

ByteReader::~ByteReader() { Close(); }

bool ByteReader::Open(std::string_view dos_path) {
  Close();
  name_ = std::string(dos_path);
  fd_ = OpenMapped(dos_path, O_RDONLY, nullptr);
  error_ = fd_ < 0 ? errno : 0;
  return fd_ >= 0;
}

std::uint64_t ByteReader::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

size_t ByteReader::Read(char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowFromErrno(errno, "read", name_, name_);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void ByteReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// ---------------------------------------------------------------------------------------
// ReplacementFile

ReplacementFile::ReplacementFile(std::string_view dos_path, Links links) : name_(dos_path) {
  auto host = HostPath(dos_path);
  if (!host) throw RunTimeError{kPathNotFound, "create " + name_};
  struct stat old {};
  bool exists;
  if (links == Links::kThisName) {
    std::error_code ec;
    target_ = fs::absolute(*host, ec);
    exists = ::lstat(target_.c_str(), &old) == 0;
  } else {
    target_ = RealTarget(*host);
    exists = ::stat(target_.c_str(), &old) == 0;
  }
  if (exists && IsWrittenStraight(old)) {
    OpenStraight();
    return;
  }
  // A link replaced by the new file keeps nothing of itself: no mode to copy, no right to
  // ask about (the right to replace it is the directory's).
  if (exists && S_ISLNK(old.st_mode)) {
    exists = false;
  } else if (exists && !MayRewrite(target_)) {
    ThrowFromErrno(EACCES, "create", name_, target_.string(), true);
  }
  RemoveStaleTemporaries(target_);
  temporary_ = target_.parent_path() /
               ("." + target_.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  RegisterTemporary(temporary_);
  int fd;
  do {
    fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int error = errno;
    ForgetTemporary(temporary_);
    ThrowFromErrno(error, "create", name_, temporary_.string(), true);
  }
  if (exists) ::fchmod(fd, old.st_mode & 07777);
  writer_.Adopt(fd, name_, temporary_);
}

void ReplacementFile::OpenStraight() {
  int fd;
  do {
    fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowFromErrno(errno, "create", name_, target_.string(), true);
  writer_.Adopt(fd, name_, target_);
}

ReplacementFile::~ReplacementFile() {
  if (committed_) return;
  writer_.Abandon();
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  ForgetTemporary(temporary_);
}

void ReplacementFile::Commit() {
  if (temporary_.empty()) {  // written straight
    writer_.Close();
    committed_ = true;
    return;
  }
  writer_.Sync();
  writer_.Close();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    ThrowFromErrno(errno, "rename", name_, target_.string(), true);
  }
  committed_ = true;
  ForgetTemporary(temporary_);
  SyncDirectory(target_.parent_path());
}

// ---------------------------------------------------------------------------------------
// NamedTemporary

NamedTemporary::NamedTemporary(std::string_view dos_path) : name_(dos_path) {
  auto host = HostPath(dos_path);
  if (!host) throw RunTimeError{kPathNotFound, "create " + name_};
  std::error_code ec;
  host_ = fs::absolute(*host, ec);
  RemoveLeftover();
  RegisterTemporary(host_);
  int fd;
  do {
    fd = ::open(host_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int error = errno;
    ForgetTemporary(host_);
    ThrowFromErrno(error, "create", name_, host_.string(), true);
  }
  struct stat st {};
  ::fstat(fd, &st);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  writer_.Adopt(fd, name_, host_);
}

NamedTemporary::~NamedTemporary() {
  if (moved_) return;
  writer_.Abandon();
  if (IsStillOurs()) ::unlink(host_.c_str());
  ForgetTemporary(host_);
}

void NamedTemporary::RemoveLeftover() const {
  struct stat st {};
  if (::lstat(host_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(host_.c_str());
}

bool NamedTemporary::IsStillOurs() const {
  struct stat st {};
  return ::lstat(host_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

void NamedTemporary::Close() {
  if (!writer_.IsOpen()) return;
  writer_.Sync();
  writer_.Close();
}

void NamedTemporary::MoveOver(std::string_view target) {
  Close();
  platform::MoveOver(name_, target);
  moved_ = true;
  ForgetTemporary(host_);
}

// ---------------------------------------------------------------------------------------
// Names

void EraseFile(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  if (!host) throw RunTimeError{kPathNotFound, "erase " + std::string(dos_path)};
  struct stat st {};
  if (::lstat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw RunTimeError{kAccessDenied, "erase " + std::string(dos_path)};
  }
  if (::unlink(host->c_str()) != 0) {
    ThrowFromErrno(errno, "erase", std::string(dos_path), host->string());
  }
}

void RenameFile(std::string_view from, std::string_view to) {
  auto host_from = HostPath(from);
  auto host_to = HostPath(to);
  std::string place = std::string(from) + " to " + std::string(to);
  if (!host_from || !host_to) throw RunTimeError{kPathNotFound, "rename " + place};
  if (::renameat2(AT_FDCWD, host_from->c_str(), AT_FDCWD, host_to->c_str(), RENAME_NOREPLACE) !=
      0) {
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without the no-replace flag: test first, as DOS would refuse.
      if (::access(host_to->c_str(), F_OK) == 0) throw RunTimeError{kAccessDenied, "rename " + place};
      if (::rename(host_from->c_str(), host_to->c_str()) == 0) return;
      error = errno;
    }
    ThrowFromErrno(error, "rename", place, host_from->string());
  }
}

void MoveOver(std::string_view from, std::string_view to) {
  auto host_from = HostPath(from);
  auto host_to = HostPath(to);
  std::string place = std::string(from) + " to " + std::string(to);
  if (!host_from || !host_to) throw RunTimeError{kPathNotFound, "rename " + place};
  fs::path target = RealTarget(*host_to);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !IsWrittenStraight(old) && !MayRewrite(target)) {
    ThrowFromErrno(EACCES, "rename", place, target.string(), true);
  }
  if (!exists || !IsWrittenStraight(old)) {
    if (exists) ::chmod(host_from->c_str(), old.st_mode & 07777);
    if (::rename(host_from->c_str(), target.c_str()) == 0) {
      SyncDirectory(target.parent_path());
      return;
    }
    if (errno != EXDEV) ThrowFromErrno(errno, "rename", place, host_from->string());
  }
  // Across file systems, or into a device: the content goes through a replacement, which
  // keeps the old file whole until it is complete (and writes a device straight).
  ByteReader source;
  if (!source.Open(from)) ThrowFromErrno(source.error(), "open", std::string(from), host_from->string());
  ReplacementFile replacement(target.string());
  std::vector<char> chunk(1 << 16);
  while (size_t n = source.Read(chunk.data(), chunk.size())) {
    replacement.Write(std::string_view(chunk.data(), n));
  }
  source.Close();
  replacement.Commit();
  EraseFile(from);
}

bool FileExists(std::string_view dos_path) {
  int fd = OpenMapped(dos_path, O_RDONLY, nullptr);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool NameExists(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  struct stat st {};
  return host && ::lstat(host->c_str(), &st) == 0;
}

void SyncDirectory(const fs::path& host_dir) {
  int fd = ::open(host_dir.empty() ? "." : host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) != 0 && errno != EINVAL) {
    int error = errno;
    ::close(fd);
    ThrowFromErrno(error, "sync directory", host_dir.string(), host_dir.string(), true);
  }
  ::close(fd);
}

}  // namespace platform
