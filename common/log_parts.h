// Counting a large log in parts: the log is cut at line ends into parts that several
// threads read and count at once, each into counts of its own, and the counts are added
// up in the order of the parts at the end. The lines, the resumption after the stored
// stamp and the unfinished last line are exactly those of ResumeScan, which reads the log
// one line at a time and stays the measure of what this gives.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "common/log_line.h"
#include "platform/log_blocks.h"

namespace common {

// The time-stamp text of the latest line that a count took it from.
struct StampText {
  std::array<char, kStampWidth> text{};
  size_t length = 0;
  bool taken = false;

  void Take(std::string_view line) {
    // A copy of fixed length costs no call; most lines are longer than a stamp.
    if (line.size() >= kStampWidth) {
      std::memcpy(text.data(), line.data(), kStampWidth);
      length = kStampWidth;
    } else {
      length = line.size();
      std::memcpy(text.data(), line.data(), length);
    }
    taken = true;
  }
  // The stamp after the lines of `later`, which follow those of this one.
  void Append(const StampText& later) {
    if (later.taken)
      *this = later;
  }
  std::string_view view() const { return std::string_view(text.data(), length); }
};

// One part of the log: from the start of a line to just after a line feed (the last part
// to the end of the file).
struct LogPart {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// Cuts the file into at most `count` parts of about equal size, each cut just after a
// line feed. Very long lines can make the parts fewer.
std::vector<LogPart> CutAtLineEnds(const platform::BlockFile& log, size_t count);

// The lines of one part, read block by block: each cut to 255 characters, its CR LF
// removed, as TextReader reads them.
class PartLines {
 public:
  static constexpr size_t kDefaultBlock = 1 << 17;

  PartLines(const platform::BlockFile& log, LogPart part, size_t block_size = kDefaultBlock,
            UnfinishedLine unfinished = UnfinishedLine::kLeftForNextRun);

  // Hands every whole line of the part to `line(std::string_view)`, in order, until it
  // returns false. The view lasts until the next call. A last line without its line end
  // is no line yet, unless the reader counts it; one that a Ctrl-Z ends is.
  template <typename LineFn>
  void ForEach(LineFn&& line);

  // True when the text of the log ends in this part, at a Ctrl-Z.
  bool ended_by_ctrl_z() const { return ctrl_z_; }

 private:
  // A line longer than this is cut to 255 characters whatever its end, so no more of it
  // is carried from one block into the next.
  static constexpr size_t kCarry = kLogLineWidth + 1;
  static constexpr size_t kSlack = 64;  // the line-feed search reads 64 bytes at a time

  // Carries the line begun at `tail` (nullptr: none) in front of the next block and reads
  // the block; false at the end of the part, with the unfinished line left at `tail_`.
  bool ReadBlock(const char* tail);

  static std::string_view LineOf(const char* start, const char* line_feed) {
    size_t length = static_cast<size_t>(line_feed - start);
    if (length > 0 && start[length - 1] == '\r')
      --length;
    return std::string_view(start, std::min(length, kLogLineWidth));
  }

  const platform::BlockFile& log_;
  LogPart part_;
  size_t block_size_;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t next_ = 0;       // the file offset of the next block
  const char* data_ = nullptr;   // the carried line and the block read last
  const char* block_ = nullptr;  // the block read last
  const char* end_ = nullptr;    // the end of the data
  const char* tail_ = nullptr;   // at the part's end: the line left without line end
  std::array<char, kLogLineWidth> long_line_{};
  bool in_long_line_ = false;  // passing over the rest of a line of more than kCarry
  bool ctrl_z_ = false;
  bool unfinished_counts_ = false;
};

template <typename LineFn>
void PartLines::ForEach(LineFn&& line) {
  const char* tail = nullptr;
  while (ReadBlock(tail)) {
    const char* start = data_;
    if (in_long_line_) {
      const void* line_feed = std::memchr(block_, '\n', static_cast<size_t>(end_ - block_));
      if (!line_feed) {
        tail = end_;
        continue;
      }
      in_long_line_ = false;
      if (!line(std::string_view(long_line_.data(), long_line_.size())))
        return;
      start = static_cast<const char*>(line_feed) + 1;
    }
    for (const char* word = start; word < end_; word += 64) {
      std::uint64_t mask = platform::LineFeedMask64(word);
      const size_t left = static_cast<size_t>(end_ - word);
      if (left < 64)
        mask &= (std::uint64_t{1} << left) - 1;
      while (mask != 0) {
        const char* line_feed = word + std::countr_zero(mask);
        mask &= mask - 1;
        if (!line(LineOf(start, line_feed)))
          return;
        start = line_feed + 1;
      }
    }
    tail = start;
  }
  // The end of the part. Only the end of the text makes the last line whole: the end of
  // the file may be where the BBS is writing. (Only the last part can end without a line
  // feed: the others end just after one.)
  if (!ctrl_z_ && !unfinished_counts_)
    return;
  if (in_long_line_) {
    line(std::string_view(long_line_.data(), long_line_.size()));
  } else if (tail_ && tail_ < end_) {
    line(LineOf(tail_, end_));
  }
}

// How a log is read. A plain file is cut into `parts` (0: as the size of the log and the
// processors decide) read in blocks of `block_size`, unless `line_by_line` keeps the scan
// to one line after another; `unfinished` says what becomes of a last line without its
// line end.
struct ScanPlan {
  size_t parts = 0;
  size_t block_size = PartLines::kDefaultBlock;
  bool line_by_line = false;
  UnfinishedLine unfinished = UnfinishedLine::kLeftForNextRun;
};

// Calls `part(i)` for every i below `count`, each on a thread of its own, 0 on the caller's;
// a thread that cannot be had (a limit of processes) leaves its part to the caller. Returns
// when every call has. `part` must catch what it throws.
template <typename PartFn>
void OnEveryPart(size_t count, PartFn&& part) {
  std::vector<std::jthread> threads;
  for (size_t i = 1; i < count; ++i) {
    try {
      threads.emplace_back(part, i);
    } catch (const std::system_error&) {
      part(i);
    }
  }
  part(0);
}

// The index of the part where the text ends: the first that a Ctrl-Z ends, else the last.
// The error of the first part up to it that failed is thrown, as one thread reading the
// parts in order would have met it. `Results` have `ctrl_z` and `error`.
template <typename Results>
size_t LastPartOfText(const Results& results) {
  size_t last = 0;
  while (last + 1 < results.size() && !results[last].ctrl_z) ++last;
  for (size_t i = 0; i <= last; ++i) {
    if (results[i].error)
      std::rethrow_exception(results[i].error);
  }
  return last;
}

// The number of parts for a log of `size` bytes: one per usable processor, up to twelve,
// and none smaller than a megabyte or so.
size_t PartsFor(std::uint64_t size);

// The first whole line of the log; false when it has none.
bool FirstLogLine(const platform::BlockFile& log, std::string& line, UnfinishedLine unfinished);

// Counts the lines of the log that ResumeScan hands out after `stored_stamp` ("0": all
// of them) into a copy of `empty`, and returns it. `Counts` has `Line(std::string_view)`,
// which counts one line, and `Append(const Counts& later)`, which adds the counts of the
// lines that follow its own. A worker's exception reaches the caller, that of the first
// part that failed, as one thread counting the parts in order would have met it.
template <typename Counts>
Counts CountInParts(const platform::BlockFile& log, std::string_view stored_stamp,
                    const Counts& empty, const ScanPlan& plan = {}) {
  Counts result = empty;
  std::string first_line;
  if (!FirstLogLine(log, first_line, plan.unfinished))
    return result;
  // As ResumeScan decides: a log that begins after the stored stamp holds nothing that
  // was counted before.
  const bool searching = stored_stamp != kNoStamp && TimeKey(stored_stamp) > TimeKey(first_line);

  const std::vector<LogPart> parts =
      CutAtLineEnds(log, plan.parts > 0 ? plan.parts : PartsFor(log.size()));
  struct PartResult {
    Counts before;  // up to and including the part's first line with the stamp
    Counts after;   // the lines after it (all of them when there is no search)
    bool found = false;
    bool ctrl_z = false;
    std::exception_ptr error;
  };
  std::vector<PartResult> results(parts.size(), PartResult{empty, empty, false, false, nullptr});
  auto count_part = [&](size_t i) {
    PartResult& result_of_part = results[i];
    try {
      PartLines lines(log, parts[i], plan.block_size, plan.unfinished);
      lines.ForEach([&](std::string_view line) {
        if (searching && !result_of_part.found) {
          result_of_part.before.Line(line);
          result_of_part.found = line.find(stored_stamp) != std::string_view::npos;
        } else {
          result_of_part.after.Line(line);
        }
        return true;
      });
      result_of_part.ctrl_z = lines.ended_by_ctrl_z();
    } catch (...) {
      result_of_part.error = std::current_exception();
    }
  };
  OnEveryPart(parts.size(), count_part);

  const size_t last = LastPartOfText(results);
  // Counting starts after the first line that holds the stamp; when no line holds it,
  // with the first line of the log.
  size_t first = 0;
  if (searching) {
    while (first <= last && !results[first].found) ++first;
  }
  if (searching && first <= last) {
    result.Append(results[first].after);
    ++first;
  } else {
    first = 0;
  }
  for (size_t i = first; i <= last; ++i) {
    result.Append(results[i].before);
    result.Append(results[i].after);
  }
  return result;
}

// Hands the lines of the log that `matches(line)` accepts to `listing.Line(line)`, in
// order, until it returns false. `matches` must be a pure test, since the parts are first
// looked at by several threads at once; only the parts that hold a match are then read
// again, in order, for the listing. A last line without line end counts as `plan` says.
// False, with nothing listed, when the log was rewritten in place under the first look:
// its parts then no longer begin at line starts, and the log must be read line by line.
template <typename Matches, typename Listing>
bool ListInParts(const platform::BlockFile& log, const Matches& matches, Listing& listing,
                 const ScanPlan& plan = {}) {
  const std::vector<LogPart> parts =
      CutAtLineEnds(log, plan.parts > 0 ? plan.parts : PartsFor(log.size()));
  struct PartResult {
    bool holds_match = false;
    bool ctrl_z = false;
    std::exception_ptr error;
  };
  std::vector<PartResult> results(parts.size());
  OnEveryPart(parts.size(), [&](size_t i) {
    try {
      PartLines lines(log, parts[i], plan.block_size, plan.unfinished);
      lines.ForEach([&](std::string_view line) {
        results[i].holds_match = matches(line);
        return !results[i].holds_match;
      });
      // A part that holds a match is read again whole; where its text ends is found then.
      results[i].ctrl_z = lines.ended_by_ctrl_z();
    } catch (...) {
      results[i].error = std::current_exception();
    }
  });
  const size_t last = LastPartOfText(results);
  if (log.ChangedSinceMade())
    return false;
  for (size_t i = 0; i <= last; ++i) {
    if (!results[i].holds_match)
      continue;
    PartLines lines(log, parts[i], plan.block_size, plan.unfinished);
    bool more = true;
    lines.ForEach([&](std::string_view line) {
      more = !matches(line) || listing.Line(line);
      return more;
    });
    // The match may have stood before a Ctrl-Z that the first look stopped short of.
    if (!more || lines.ended_by_ctrl_z())
      return true;
  }
  return true;
}

}  // namespace common
