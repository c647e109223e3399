/*
 * Cuts a log into byte ranges that meet just after line feeds, and loads one range block by block
 * for the ForEach template to split into lines. ReadBlock and ForEach take turns: ForEach passes
 * back the start of a line that has no end yet, and ReadBlock puts it directly in front of the
 * next block, so that a line lying across two blocks is seen in one piece.
 */
#include "common/log_parts.h"

#include <string>

#include "platform/processors.h"

namespace common {
namespace {

constexpr char kCtrlZ = 0x1a;
constexpr size_t kMostParts = 12;
constexpr std::uint64_t kSmallestPart = 1 << 20;
constexpr size_t kProbe = 4096;

// The offset just after the first line feed at or after `offset`; the file's size when
// there is none.
std::uint64_t NextLineStart(const platform::BlockFile& log, std::uint64_t offset) {
  std::array<char, kProbe> probe;
  while (offset < log.size()) {
    size_t got = log.ReadAt(offset, probe.data(), probe.size());
    if (got == 0)
      break;
    if (const void* line_feed = std::memchr(probe.data(), '\n', got)) {
      return offset +
             static_cast<std::uint64_t>(static_cast<const char*>(line_feed) - probe.data()) + 1;
    }
    offset += got;
  }
  return log.size();
}

}  // namespace

std::vector<LogPart> CutAtLineEnds(const platform::BlockFile& log, size_t count) {
  std::vector<LogPart> parts;
  const std::uint64_t size = log.size();
  std::uint64_t begin = 0;
  for (size_t i = 1; i < count; ++i) {
    // Dividing first keeps the mark within the size: 10 bytes in 4 parts aim at 2, 4 and 6.
    const std::uint64_t nominal = size / count * i;
    // A long line may have carried the last cut past this mark; the parts then become fewer.
    if (nominal <= begin)
      continue;
    const std::uint64_t cut = NextLineStart(log, nominal);
    if (cut >= size)
      break;
    parts.push_back({begin, cut});
    begin = cut;
  }
  // Added even for an empty file, since OnEveryPart calls part 0 without asking.
  parts.push_back({begin, size});
  return parts;
}

size_t PartsFor(std::uint64_t size) {
  const auto processors = static_cast<size_t>(platform::UsableProcessors());
  // At least 1, so that a log below 1048576 bytes still gets a part.
  const auto by_size = static_cast<size_t>(std::max<std::uint64_t>(1, size / kSmallestPart));
  return std::min({processors, kMostParts, by_size});
}

bool FirstLogLine(const platform::BlockFile& log, std::string& line, UnfinishedLine unfinished) {
  PartLines lines(log, LogPart{0, log.size()}, kProbe, unfinished);
  bool found = false;
  lines.ForEach([&](std::string_view first) {
    line.assign(first);
    found = true;
    return false;
  });
  return found;
}

PartLines::PartLines(const platform::BlockFile& log, LogPart part, size_t block_size,
                     UnfinishedLine unfinished)
    : log_(log),
      part_(part),
      block_size_(std::max<size_t>(block_size, 1)),
      // Zeroed, so that the line-feed search never looks at bytes that were not written.
      buffer_(std::make_unique<char[]>(kCarry + block_size_ + kSlack)),
      next_(part.begin),
      unfinished_counts_(unfinished == UnfinishedLine::kCounted) {
  data_ = block_ = end_ = buffer_.get() + kCarry;
}

bool PartLines::ReadBlock(const char* tail) {
  size_t tail_length = tail ? static_cast<size_t>(end_ - tail) : 0;
  // The 256 bytes of kCarry hold 255 characters and a CR; a longer tail is cut anyway, so its
  // first 255 characters are set aside until ForEach finds the line feed.
  if (tail_length > kCarry) {
    std::memcpy(long_line_.data(), tail, long_line_.size());
    in_long_line_ = true;
    tail_length = 0;
  }
  if (ctrl_z_ || next_ >= part_.end) {
    tail_ = tail_length > 0 ? tail : nullptr;
    return false;
  }
  char* block = buffer_.get() + kCarry;
  if (tail_length > 0)
    std::memmove(block - tail_length, tail, tail_length);
  const size_t wanted =
      static_cast<size_t>(std::min<std::uint64_t>(block_size_, part_.end - next_));
  size_t got = log_.ReadAt(next_, block, wanted);
  // A file that has shrunk since it was opened ends where its data ends.
  next_ = got < wanted ? part_.end : next_ + got;
  if (const void* ctrl_z = std::memchr(block, kCtrlZ, got)) {
    got = static_cast<size_t>(static_cast<const char*>(ctrl_z) - block);
    ctrl_z_ = true;
  }
  data_ = block - tail_length;
  block_ = block;
  end_ = block + got;
  // The carried line has been moved by now, so tail_ takes its new place at data_.
  if (got == 0 && !ctrl_z_) {
    tail_ = tail_length > 0 ? data_ : nullptr;
    return false;
  }
  return true;
}

}  // namespace common
