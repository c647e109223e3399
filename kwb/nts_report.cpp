/*
 * Asks for the station's own call sign, reads the log once and prints four traffic counts with
 * their sum. ScanLog hands the lines to NtsLines, which lets through traffic lines within the date
 * range; CountNtsLine then adds each to one count at most. Parts of the log can be counted apart
 * and joined by Append, since the counts are plain sums that do not depend on order.
 */
#include "kwb/nts_report.h"

#include "common/log_line.h"
#include "common/log_scan.h"
#include "kwb/text_format.h"
#include "platform/console.h"
#include "platform/text_reader.h"

namespace kwb {
namespace {

// The call sign of a station stands after the keyword and one blank.
constexpr size_t kCallAfterMsgIn = 32;
// The keyword starts at column 26: MSGKILL fills 26 to 32, the blank is 33 and the call starts at
// 34. The shorter MSGIN gives 32.
constexpr size_t kCallAfterMsgKill = 34;
// A traffic message killed with " TF " early in its line was only passed on, not
// delivered here.
constexpr std::string_view kPassedOnMark = " TF ";
constexpr size_t kLastPassedOnColumn = 60;

bool MarkedPassedOn(std::string_view line) {
  size_t at = line.find(kPassedOnMark);
  // `at` counts from 0 and columns from 1, so a mark found at index 59 is in column 60 and still
  // counts, while index 60 does not. Only the first mark in the line is looked at.
  return at != std::string_view::npos && at + 1 <= kLastPassedOnColumn;
}

}  // namespace

void CountNtsLine(NtsCounts& counts, std::string_view line, std::string_view own_call) {
  // The two tests with the own call come before the general ones: an arrival that bears it is
  // originated, and would be counted as received if the plain MSGIN test came first. Kills of
  // other stations' messages add to no count.
  if (FirstOccursAt(line, own_call, kCallAfterMsgKill) && common::IsEvent(line, common::kMsgKill)) {
    if (!MarkedPassedOn(line))
      ++counts.delivered;
  } else if (FirstOccursAt(line, own_call, kCallAfterMsgIn) &&
             common::IsEvent(line, common::kMsgIn)) {
    ++counts.originated;
  } else if (common::IsEvent(line, common::kMsgFwd)) {
    ++counts.sent;
  } else if (common::IsEvent(line, common::kMsgIn)) {
    ++counts.received;
  }
}

namespace {

// The NTS counts of the log, or of one part of it.
struct NtsLines {
  // Points at the caller's selection, which must outlive the scan.
  const Selection* selection = nullptr;
  std::string_view own_call;
  NtsCounts counts;

  void Line(std::string_view line) {
    if (common::MessageKind(line) == common::MessageType::kTraffic &&
        InDateRange(*selection, line)) {
      CountNtsLine(counts, line, own_call);
    }
  }
  void Append(const NtsLines& later) {
    counts.originated += later.counts.originated;
    counts.delivered += later.counts.delivered;
    counts.sent += later.counts.sent;
    counts.received += later.counts.received;
  }
};

}  // namespace

NtsCounts CountNts(platform::TextReader& log, const Selection& selection, std::string_view own_call,
                   const common::ScanPlan& plan) {
  return common::ScanLog(log, common::kNoStamp, NtsLines{&selection, own_call, {}}, plan).counts;
}

void NtsReport(platform::TextReader& log, const Selection& selection, RunFlags& flags) {
  auto& console = platform::Console();
  console.Line("What is your BBS callsign?");
  std::string own_call = UpperCase(ReadAnswer(kOwnCallWidth));
  NtsCounts counts = CountNts(log, selection, own_call);
  console.ClearScreen();
  console.Line("              NTS Report for " + own_call);
  console.Line();
  console.Line("              Originated ......... " + RightAligned(counts.originated, 4));
  console.Line("              Delivered .......... " + RightAligned(counts.delivered, 4));
  console.Line("              Sent ............... " + RightAligned(counts.sent, 4));
  console.Line("              Received ........... " + RightAligned(counts.received, 4));
  console.Line("                                    =====");
  // The total is of log lines, not of messages: one that is received and later sent on adds two.
  std::int64_t total = counts.originated + counts.delivered + counts.sent + counts.received;
  console.Line("              TOTAL .............. " + RightAligned(total, 4));
  console.Line();
  console.Line();
  console.Line();
  PagePause(flags);
}

}  // namespace kwb
