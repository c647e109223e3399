#include "platform/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/dos_path.h"
#include "platform/file_writer.h"
#include "platform/host_open.h"
#include "platform/run_time_error.h"
#include "platform/whole_number.h"

namespace platform {
namespace {

constexpr size_t kReadBufferSize = TextReader::kBlockSize;
constexpr char kCtrlZ = 0x1a;

}  // namespace

TextReader::~TextReader() {
  Close();
}

TextReader::TextReader(TextReader&& other) noexcept {
  *this = std::move(other);
}

TextReader& TextReader::operator=(TextReader&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    ended_ = other.ended_;
    regular_ = other.regular_;
    block_size_ = other.block_size_;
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

const char* TextReader::NameIn(const OpenDirectory& dir, std::string_view name) {
  // The name is given whole to openat: it ends with a zero, and the full path (built
  // in the room of the last one) is kept for the reports.
  name_.assign(dir.host_path()).append("/").append(name);
  return name_.c_str() + dir.host_path().size() + 1;
}

bool TextReader::OpenIn(const OpenDirectory& dir, std::string_view name) {
  Close();
  return Opened(OpenHost(dir.fd(), NameIn(dir, name), O_RDONLY, &regular_));
}

bool TextReader::OpenStartIn(const OpenDirectory& dir, std::string_view name) {
  Close();
  // Unknown, so a short read is not taken for the end: only a reader that goes on past
  // the lines in its first block pays the read that finds the end.
  regular_ = false;
  if (!Opened(OpenAt(dir.fd(), NameIn(dir, name), O_RDONLY)))
    return false;
  block_size_ = kStartBlockSize;
  return true;
}

bool TextReader::Opened(int fd) {
  fd_ = fd;
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  error_ = 0;
  if (!buffer_)
    buffer_ = std::make_unique<char[]>(kReadBufferSize);
  start_ = end_ = 0;
  block_size_ = kReadBufferSize;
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
  if (created)
    *created = false;
  TextReader reader;
  if (reader.Open(dos_path))
    return reader;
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
      if (created)
        *created = true;
    } else if (fresh.error() != EEXIST) {
      ThrowFromErrno(fresh.error(), "create", std::string(dos_path), HostText(dos_path), true);
    }
    // Created now, or by another run a moment ago; a link that leads nowhere stays
    // missing and is reported so.
    if (reader.Open(dos_path))
      return reader;
  }
  ThrowFromErrno(reader.error(), "open", std::string(dos_path), HostText(dos_path));
}

std::uint64_t TextReader::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0)
    return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

void TextReader::Close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
}

bool TextReader::Fill() {
  if (ended_ || fd_ < 0)
    return false;
  if (keep_ctrl_z_inside_)
    return FillKeepingCtrlZ();
  while (true) {
    ssize_t n = ::read(fd_, buffer_.get(), block_size_);
    if (n < 0 && errno == EINTR)
      continue;
    // Only a file opened without a look can be a directory here: refused as the open.
    if (n < 0 && errno == EISDIR)
      ThrowFromErrno(EACCES, "open", name_, name_);
    if (n < 0)
      ThrowFromErrno(errno, "read", name_, name_);
    start_ = 0;
    end_ = static_cast<size_t>(n);
    if (n == 0) {
      ended_ = true;
      return false;
    }
    // A plain file gives less than was asked for only at its end: the read that would
    // return nothing is spared (for a tree of small messages, one call in five).
    if (regular_ && static_cast<size_t>(n) < block_size_)
      ended_ = true;
    // A file opened for its start that goes on past a full block is read in blocks twice
    // as large each time, up to the usual size: a message with a very long first line
    // costs a few reads more, not one for every kilobyte.
    if (static_cast<size_t>(n) == block_size_ && block_size_ < kReadBufferSize)
      block_size_ = std::min(2 * block_size_, kReadBufferSize);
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
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      ThrowFromErrno(errno, "read", name_, name_);
    start_ = end_ = 0;
    if (n == 0) {
      ended_ = true;
      if (held > 0)
        ctrl_z_ = true;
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
    if (data_end == 0)
      data_end = filled;
    held_ctrl_z_ = filled - data_end;
    end_ = data_end;
    if (std::memchr(buffer_.get(), kCtrlZ, end_))
      ctrl_z_inside_ = true;
    return true;
  }
}

int TextReader::PeekByte() {
  if (start_ == end_ && !Fill())
    return -1;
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
    if (line.size() < keep)
      line.append(data, std::min(segment, keep - line.size()));
    if (segment > 0)
      last = data[segment - 1];
    raw_length += segment;
    if (newline) {
      start_ += segment + 1;
      last_line_ended_ = true;
      break;
    }
    start_ = end_;
  }
  if (ctrl_z_ && start_ == end_)
    last_line_ended_ = true;
  size_t length = raw_length;
  if (length > 0 && last == '\r')
    --length;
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
  if (c < 0)
    return 0;
  std::string token;
  while ((c = PeekByte()) > ' ') {
    token.push_back(static_cast<char>(c));
    ++start_;
  }
  const std::optional<std::int32_t> value = ParseWholeNumber(token);
  if (!value)
    throw RunTimeError{kInvalidNumber, "read number " + name_};
  return *value;
}

void TextReader::Rewind() {
  if (fd_ < 0)
    return;
  if (::lseek(fd_, 0, SEEK_SET) < 0)
    ThrowFromErrno(errno, "seek", name_, name_);
  start_ = end_ = 0;
  ended_ = false;
  held_ctrl_z_ = 0;
  ctrl_z_ = false;
  last_line_ended_ = true;
}

}  // namespace platform
