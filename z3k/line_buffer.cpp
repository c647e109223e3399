#include "z3k/line_buffer.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace z3k {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1a;

}  // namespace

LineBuffer::LineBuffer() : buffer_(new char[kBufferSize]) {}

bool LineBuffer::Open(std::string_view dos_path) {
  Close();
  path_ = std::string(dos_path);
  if (!file_.Open(dos_path))
    return false;
  size_ = file_.Size();
  start_ = end_ = 0;
  ended_ = false;
  line_ = {};
  return true;
}

void LineBuffer::Close() {
  file_.Close();
}

bool LineBuffer::Rewind() {
  std::string path = path_;
  return Open(path);
}

bool LineBuffer::Fill() {
  if (ended_ || !file_.IsOpen())
    return false;
  // The line in hand may lie in the buffer that is about to be overwritten.
  std::less<const char*> before;
  if (!before(line_.data(), buffer_.get()) && before(line_.data(), buffer_.get() + kBufferSize)) {
    kept_line_.assign(line_);
    line_ = kept_line_;
  }
  size_t got = file_.Read(buffer_.get(), kBufferSize);
  if (got == 0) {
    ended_ = true;
    return false;
  }
  start_ = 0;
  end_ = got;
  // A Ctrl-Z ends the text: nothing after it is read.
  if (const void* stop = std::memchr(buffer_.get(), kCtrlZ, got)) {
    end_ = static_cast<size_t>(static_cast<const char*>(stop) - buffer_.get());
    ended_ = true;
    file_.Close();
  }
  // A Ctrl-Z at the start of the block leaves nothing to read: the text has ended, and
  // AtEnd must say so rather than hand out one more, empty, line.
  return end_ > 0;
}

std::string_view LineBuffer::ReadLine() {
  if (start_ == end_ && !Fill())
    return line_ = {};
  const char* data = buffer_.get() + start_;
  size_t available = end_ - start_;
  if (const void* newline = std::memchr(data, '\n', available)) {
    size_t length = static_cast<size_t>(static_cast<const char*>(newline) - data);
    start_ += length + 1;
    if (length > 0 && data[length - 1] == '\r')
      --length;
    return line_ = std::string_view(data, std::min(length, kWidth));
  }
  // The line runs past the buffer (or is the last one, without a line end): gather its
  // first characters, one more than the width to tell a final CR from text.
  long_line_.clear();
  size_t raw_length = 0;
  char last = 0;
  while (true) {
    data = buffer_.get() + start_;
    available = end_ - start_;
    const void* newline = std::memchr(data, '\n', available);
    size_t segment =
        newline ? static_cast<size_t>(static_cast<const char*>(newline) - data) : available;
    if (long_line_.size() <= kWidth) {
      long_line_.append(data, std::min(segment, kWidth + 1 - long_line_.size()));
    }
    if (segment > 0)
      last = data[segment - 1];
    raw_length += segment;
    if (newline) {
      start_ += segment + 1;
      break;
    }
    start_ = end_;
    if (!Fill())
      break;
  }
  if (raw_length > 0 && last == '\r')
    --raw_length;
  long_line_.resize(std::min(raw_length, kWidth));
  return line_ = long_line_;
}

bool LineBuffer::AtEnd() {
  return start_ == end_ && !Fill();
}

size_t LineBuffer::ReadRest(char* data, size_t size) {
  if (start_ < end_) {
    size_t take = std::min(size, end_ - start_);
    std::memcpy(data, buffer_.get() + start_, take);
    start_ += take;
    return take;
  }
  if (ended_ || !file_.IsOpen())
    return 0;
  return file_.Read(data, size);
}

}  // namespace z3k
