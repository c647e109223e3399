#include "z3k/mail_text.h"

#include <algorithm>
#include <cstring>

namespace z3k {
namespace {

constexpr char kCtrlZ = 0x1a;

// The first CR or LF among `size` bytes; nullptr when there is none. The bytes are
// searched a few lines at a time: a text whose lines all end with a CR alone (or an LF
// alone) would otherwise be searched to the end of what is in hand for the other kind
// at every line, which grows with the square of the file.
const char* FindLineEnd(const char* data, size_t size) {
  constexpr size_t kWindow = 512;
  for (size_t at = 0; at < size; at += kWindow) {
    const char* window = data + at;
    const size_t length = std::min(kWindow, size - at);
    const auto* lf = static_cast<const char*>(std::memchr(window, '\n', length));
    const auto* cr = static_cast<const char*>(
        std::memchr(window, '\r', lf ? static_cast<size_t>(lf - window) : length));
    if (cr)
      return cr;
    if (lf)
      return lf;
  }
  return nullptr;
}

}  // namespace

bool MailText::Open(std::string_view dos_path, bool hold_whole) {
  name_ = std::string(dos_path);
  line_ = {};
  line_number_ = 0;
  lone_cr_ = false;
  pending_lf_ = false;
  start_ = end_ = 0;
  offset_ = 0;
  file_ended_ = false;
  if (!file_.Open(dos_path))
    return false;
  size_ = file_.Size();
  // One byte more than the file, so that its end shows at the first read.
  size_t wanted = kBlockSize;
  if (hold_whole && size_ < kWholeFileLimit)
    wanted = std::max(wanted, static_cast<size_t>(size_) + 1);
  if (!buffer_ || capacity_ < wanted) {
    buffer_.reset(new char[wanted]);
    capacity_ = wanted;
  }
  return true;
}

bool MailText::BytesInHand(std::uint64_t from, std::uint64_t to, std::string_view& bytes) const {
  if (from < offset_ || to < from || to > offset_ + end_)
    return false;
  bytes = std::string_view(buffer_.get() + (from - offset_), static_cast<size_t>(to - from));
  return true;
}

void MailText::Seek(std::uint64_t offset, std::uint64_t line_number) {
  if (offset >= offset_ && offset <= offset_ + end_) {
    start_ = static_cast<size_t>(offset - offset_);  // still in hand: nothing to read
  } else {
    file_.Seek(offset);
    offset_ = offset;
    start_ = end_ = 0;
    file_ended_ = false;
  }
  line_number_ = line_number;
  line_ = {};
  pending_lf_ = false;
}

void MailText::Compact() {
  std::memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
  offset_ += start_;
  end_ -= start_;
  start_ = 0;
}

void MailText::KeepLine() {
  const char* data = buffer_.get();
  if (line_.data() >= data && line_.data() < data + capacity_) {
    kept_.assign(line_);
    line_ = kept_;
  }
}

bool MailText::Fill() {
  if (file_ended_ || !file_.IsOpen())
    return false;
  KeepLine();
  if (end_ == capacity_)
    Compact();
  if (end_ == capacity_)
    return false;
  size_t got = file_.Read(buffer_.get() + end_, capacity_ - end_);
  if (got == 0) {
    file_ended_ = true;
    return false;
  }
  // A Ctrl-Z ends the text: nothing after it is read.
  if (const void* stop = std::memchr(buffer_.get() + end_, kCtrlZ, got)) {
    got = static_cast<size_t>(static_cast<const char*>(stop) - (buffer_.get() + end_));
    file_ended_ = true;
  }
  end_ += got;
  return got > 0;
}

void MailText::TakeLine(const char* data, size_t length, size_t consumed) {
  cut_ = length > kWidth;
  line_ = std::string_view(data, std::min(length, kWidth));
  start_ += consumed;
  ++line_number_;
}

void MailText::DropPendingLf() {
  if (!pending_lf_)
    return;
  pending_lf_ = false;
  if (start_ == end_ && !Fill())
    return;
  if (buffer_[start_] == '\n') {
    ++start_;
    lone_cr_ = false;
  }
}

void MailText::TakeLongLine() {
  std::string kept(buffer_.get() + start_, kWidth);
  start_ = end_;
  while (Fill()) {
    const char* more = buffer_.get() + start_;
    const size_t size = end_ - start_;
    const char* stop = FindLineEnd(more, size);
    const bool cr = stop && *stop == '\r';
    if (!stop) {
      start_ = end_;
      continue;
    }
    start_ = static_cast<size_t>(stop - buffer_.get()) + 1;
    if (cr && start_ < end_ && buffer_[start_] == '\n')
      ++start_;
    else if (cr && start_ == end_)
      pending_lf_ = true;
    break;
  }
  kept_ = std::move(kept);
  line_ = kept_;
  ++line_number_;
  cut_ = true;
}

std::string_view MailText::ReadLine() {
  DropPendingLf();
  lone_cr_ = false;
  crlf_ = false;
  size_t searched = 0;  // bytes from start_ known to hold no line end
  while (true) {
    const char* data = buffer_.get() + start_;
    const size_t held = end_ - start_;
    const char* from = data + searched;
    const size_t rest = held - searched;
    const char* stop = FindLineEnd(from, rest);
    if (stop && *stop == '\r') {
      const size_t at = searched + static_cast<size_t>(stop - from);
      if (at + 1 < held) {
        const bool crlf = data[at + 1] == '\n';
        lone_cr_ = !crlf;
        crlf_ = crlf;
        TakeLine(data, at, at + (crlf ? 2 : 1));
        return line_;
      }
      // A CR at the end of what is in hand: an LF may follow it.
      lone_cr_ = true;
      pending_lf_ = true;
      TakeLine(data, at, at + 1);
      return line_;
    }
    if (stop) {
      const size_t at = searched + static_cast<size_t>(stop - from);
      TakeLine(data, at, at + 1);
      return line_;
    }
    searched = held;
    if (held >= capacity_) {
      TakeLongLine();
      return line_;
    }
    if (!Fill()) {
      // The last line, without its line end (or past the end: an empty line).
      if (held > 0)
        TakeLine(buffer_.get() + start_, held, held);
      else
        line_ = {};
      return line_;
    }
  }
}

size_t MailText::ReadRest(char* data, size_t size) {
  DropPendingLf();
  if (start_ < end_) {
    size_t taken = std::min(size, end_ - start_);
    std::memcpy(data, buffer_.get() + start_, taken);
    start_ += taken;
    return taken;
  }
  if (file_ended_)
    return 0;
  return file_.Read(data, size);
}

}  // namespace z3k
