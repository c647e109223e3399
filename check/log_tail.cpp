#include "check/log_tail.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/log_line.h"

namespace check {
namespace {

constexpr char kCtrlZ = '\x1a';

// The index of the last line feed in the `size` bytes at `data`, looked for 64 bytes at a
// time from the end; npos when there is none.
size_t LastLineFeed(const char* data, size_t size) {
  size_t end = size;
  for (; end >= 64; end -= 64) {
    const std::uint64_t mask = platform::LineFeedMask64(data + end - 64);
    if (mask != 0)
      return end - 1 - static_cast<size_t>(std::countl_zero(mask));
  }
  for (; end > 0; --end) {
    if (data[end - 1] == '\n')
      return end - 1;
  }
  return std::string_view::npos;
}

}  // namespace

bool LogTail::Open(std::string_view dos_path) {
  if (!file_.Open(dos_path))
    return false;
  line_end_ = file_.size();
  block_start_ = line_end_;
  block_.clear();
  at_last_line_ = true;
  done_ = line_end_ == 0;
  return true;
}

void LogTail::Load(std::uint64_t offset) {
  const std::uint64_t start = offset / kBlockSize * kBlockSize;
  const size_t wanted =
      static_cast<size_t>(std::min<std::uint64_t>(kBlockSize, file_.size() - start));
  block_.resize(wanted);
  if (file_.ReadAt(start, block_.data(), wanted) != wanted)
    throw LogChanged{};
  block_start_ = start;
}

bool LogTail::Previous(std::string& line) {
  // Only the first 256 bytes of a line are kept, a CR that ends it included: the line is
  // cut to 255 characters, however long it runs.
  constexpr size_t kKept = common::kLogLineWidth + 1;
  while (!done_) {
    std::string& text = line;  // the start of the line as far as it is known
    text.clear();
    std::uint64_t length = 0;
    bool holds_ctrl_z = false;
    std::uint64_t end = line_end_;
    bool found_start = false;
    while (!found_start) {
      if (end == 0)
        break;
      if (end <= block_start_ || end > block_start_ + block_.size())
        Load(end - 1);
      const char* data = block_.data();
      const size_t in_block = static_cast<size_t>(end - block_start_);
      const size_t newline = LastLineFeed(data, in_block);
      const size_t piece_start = newline == std::string_view::npos ? 0 : newline + 1;
      std::string_view piece(data + piece_start, in_block - piece_start);
      // Only the last line needs to know of a Ctrl-Z past the part that is kept: one ends
      // it, where without one it is still being written.
      if (at_last_line_ && !holds_ctrl_z)
        holds_ctrl_z = std::memchr(piece.data(), kCtrlZ, piece.size()) != nullptr;
      length += piece.size();
      text.insert(0, piece.substr(0, kKept));
      if (text.size() > kKept)
        text.resize(kKept);
      if (newline != std::string_view::npos) {
        found_start = true;
        end = block_start_ + newline;
      } else {
        end = block_start_;
      }
    }
    const bool unfinished = at_last_line_ && !holds_ctrl_z;
    at_last_line_ = false;
    line_end_ = end;
    done_ = !found_start;
    if (unfinished)
      continue;
    if (const size_t mark = text.find(kCtrlZ); mark != std::string::npos) {
      text.resize(mark);
      length = mark;
    }
    if (length == text.size() && text.ends_with('\r'))
      text.pop_back();
    if (text.size() > common::kLogLineWidth)
      text.resize(common::kLogLineWidth);
    return true;
  }
  return false;
}

}  // namespace check
