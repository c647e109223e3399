// The one way the log programs read the log: from the reader that opened it, after the
// lines that the stored stamp marks as counted, every line handed to the program's
// counts. A plain file is counted in parts by several threads; a pipe or a device, a
// plan that asks for it, counts that could not be kept in parts and a log rewritten while
// its parts were read are counted one line after another, as ResumeScan hands the lines
// out. Both ways give the same counts.
#pragma once

#include <string_view>
#include <type_traits>

#include "common/log_line.h"
#include "common/log_parts.h"
#include "platform/log_blocks.h"
#include "platform/text_reader.h"

namespace common {

// Hands a line to the counts; false when they want no more. Counts whose `Line` returns
// nothing take every line; a listing, which the sysop may stop, returns false to stop.
template <typename Counts>
bool HandLine(Counts& counts, std::string_view line) {
  if constexpr (std::is_same_v<decltype(counts.Line(line)), bool>) {
    return counts.Line(line);
  } else {
    counts.Line(line);
    return true;
  }
}

// True when the counts of the parts could not be kept exactly (too much to keep apart
// per part). Counts that cannot overflow need not say so.
template <typename Counts>
bool Overflowed(const Counts& counts) {
  if constexpr (requires { counts.Overflowed(); }) {
    return counts.Overflowed();
  } else {
    return false;
  }
}

// The lines after `stored_stamp`, one after another, into a copy of `empty`. A plain file
// is read from its start again; anything else from where the reader stands.
template <typename Counts>
Counts CountLineByLine(platform::TextReader& log, bool plain_file, std::string_view stored_stamp,
                       const Counts& empty, UnfinishedLine unfinished) {
  if (plain_file)
    log.Rewind();
  Counts counts = empty;
  ResumeScan scan(log, stored_stamp, unfinished);
  std::string_view line;
  while (scan.Next(line)) {
    if (!HandLine(counts, line))
      break;
  }
  return counts;
}

// Counts the lines of the open log `log` that follow the line with `stored_stamp` ("0":
// every line) into a copy of `empty`, and returns it. `Counts` has `Line(line)`, which
// counts one line, and, to be counted in parts, `Append(const Counts& later)`, which adds
// the counts of the lines that follow its own, and may have `Overflowed()` and
// `Decided()`, empty counts for a second count in parts that cannot overflow. Counts
// without `Append` (a listing, which keeps the order of the lines) go line by line.
template <typename Counts>
Counts ScanLog(platform::TextReader& log, std::string_view stored_stamp, const Counts& empty,
               const ScanPlan& plan = {}) {
  const platform::BlockFile blocks(log);
  if constexpr (requires(Counts & counts) { counts.Append(counts); }) {
    if (blocks.IsOpen() && !plan.line_by_line) {
      Counts counts = CountInParts(blocks, stored_stamp, empty, plan);
      // Counts that overflowed may know enough now to count the parts exactly.
      if constexpr (requires { counts.Decided(); }) {
        if (Overflowed(counts))
          counts = CountInParts(blocks, stored_stamp, counts.Decided(), plan);
      }
      // A log rewritten in place while its parts were read (a trimmed copy put over it,
      // say) would give a stamp from the old log and counts from the new one: it is
      // counted again, as a single reader sees it now.
      if (!Overflowed(counts) && !blocks.ChangedSinceMade())
        return counts;
    }
  }
  return CountLineByLine(log, blocks.IsOpen(), stored_stamp, empty, plan.unfinished);
}

// Hands the lines of the open log that `matches(line)` accepts to `listing.Line(line)`, in
// order, until it returns false. A plain file is looked at in parts first (see
// ListInParts); anything else, a plan that asks for it and a log rewritten under that
// first look are read line by line.
template <typename Matches, typename Listing>
void ListLog(platform::TextReader& log, const Matches& matches, Listing& listing,
             const ScanPlan& plan = {}) {
  const platform::BlockFile blocks(log);
  if (blocks.IsOpen() && !plan.line_by_line && ListInParts(blocks, matches, listing, plan))
    return;
  struct MatchingLines {
    const Matches* matches;
    Listing* listing;
    bool Line(std::string_view line) { return !(*matches)(line) || listing->Line(line); }
  };
  CountLineByLine(log, blocks.IsOpen(), kNoStamp, MatchingLines{&matches, &listing},
                  plan.unfinished);
}

}  // namespace common
