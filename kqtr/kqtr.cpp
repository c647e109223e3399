#include "kqtr/kqtr.h"

#include <cstring>

#include "common/grid_report.h"
#include "common/invocation.h"
#include "common/log_line.h"
#include "common/output_guard.h"
#include "platform/console.h"
#include "platform/station_lock.h"

namespace kqtr {
namespace {

common::HourGrid* GridOfKind(ForwardingHistory& history, common::MessageType kind) {
  switch (kind) {
    case common::MessageType::kTraffic:
      return &history.traffic;
    case common::MessageType::kBulletin:
      return &history.bulletin;
    case common::MessageType::kPrivate:
      return &history.private_mail;
    default:  // refused and other messages are not counted
      return nullptr;
  }
}

// Creating the report over the log or the history would empty a file that the run is
// about to read (the log) or write the report into the file that is then replaced (the
// history), so that mix-up is refused before anything is created.
bool OutputWouldWriteOverInput(const std::string& output) {
  return common::WouldWriteOver(output, kLogName) || common::WouldWriteOver(output, kHistoryName);
}

constexpr common::KeywordPattern kForwarding = common::PatternOf(common::kMsgFwd);

// The forwarding lines of one part of the log.
struct ForwardingCounts {
  common::PartGrid traffic;
  common::PartGrid bulletin;
  common::PartGrid private_mail;
  common::StampText stamp;

  void Line(std::string_view line) {
    // Most lines are no forwarding: a look at column 26 passes over them.
    constexpr size_t kKeywordIndex = 25;
    if (line.size() < kKeywordIndex + common::kMsgFwd.size() ||
        std::memcmp(line.data() + kKeywordIndex, common::kMsgFwd.data(), common::kMsgFwd.size()) !=
            0 ||
        !common::IsEvent(line, kForwarding)) {
      return;
    }
    stamp.Take(line);
    common::PartGrid* grid = nullptr;
    switch (common::MessageKind(line)) {
      case common::MessageType::kTraffic:
        grid = &traffic;
        break;
      case common::MessageType::kBulletin:
        grid = &bulletin;
        break;
      case common::MessageType::kPrivate:
        grid = &private_mail;
        break;
      default:
        return;
    }
    grid->Count(common::DayOfLine(line), common::HourOfLine(line));
  }

  void Append(const ForwardingCounts& later) {
    traffic.Add(later.traffic);
    bulletin.Add(later.bulletin);
    private_mail.Add(later.private_mail);
    stamp.Append(later.stamp);
  }
};

}  // namespace

void CountForwardingLines(platform::TextReader& log, ForwardingHistory& history) {
  common::ResumeScan scan(log, history.stamp);
  std::string_view line;
  while (scan.Next(line)) {
    if (!common::IsEvent(line, common::kMsgFwd))
      continue;
    history.stamp.assign(common::TimeStampText(line));
    common::HourGrid* grid = GridOfKind(history, common::MessageKind(line));
    // Count() refuses a day above 31 or an hour outside 0-23.
    if (grid)
      grid->Count(common::DayOfLine(line), common::HourOfLine(line));
  }
}

void CountForwardingLinesInParts(const platform::BlockFile& log, ForwardingHistory& history,
                                 common::PartPlan plan) {
  const ForwardingCounts counts =
      common::CountInParts(log, history.stamp, ForwardingCounts{}, plan);
  common::AddCounts(history.traffic, counts.traffic);
  common::AddCounts(history.bulletin, counts.bulletin);
  common::AddCounts(history.private_mail, counts.private_mail);
  if (counts.stamp.taken)
    history.stamp.assign(counts.stamp.view());
}

void WriteReport(platform::FileWriter& out, const ForwardingHistory& history) {
  common::GridReport(out, history.traffic, "TRAFFIC FWDING TIMES");
  out.WriteLine("\f");
  common::GridReport(out, history.bulletin, "BULLETIN FWDING TIMES");
  out.WriteLine("\f");
  common::GridReport(out, history.private_mail, "PRIVATE MESSAGE FWDING TIMES");
  out.WriteLine("\f");
}

int Run(const std::vector<std::string>& args) {
  platform::TextReader log = platform::TextReader::OpenOrThrow(kLogName);
  if (!args.empty() && OutputWouldWriteOverInput(args[0])) {
    platform::ErrorConsole().Line("The output file must not be msys.log or kqtrhist.qvx.");
    return 3;
  }
  // One run at a time reads and replaces the history and writes the report, in each of
  // their directories; the log is the BBS's and takes no lock.
  const std::vector<platform::StationLock> locks = platform::TakeStationLocks(
      {std::string(kHistoryName), args.empty() ? std::string(kHistoryName) : args[0]});
  ForwardingHistory history;
  platform::TextReader history_in = OpenHistory(history);
  if (args.empty()) {
    return common::ReportMissingOutputFile();
  }
  // The grids are read before the output file is created: should the output name the
  // history itself, its counts are in memory and come back whole when it is rewritten.
  ReadGrids(history_in, history);
  history_in.Close();
  platform::FileWriter out = platform::FileWriter::CreateOrThrow(args[0]);
  // A plain file is counted in parts; anything else (a pipe, say) one line at a time.
  platform::BlockFile blocks;
  if (blocks.Open(kLogName)) {
    CountForwardingLinesInParts(blocks, history);
  } else {
    CountForwardingLines(log, history);
  }
  WriteHistory(history);
  WriteReport(out, history);
  out.Close();
  return 0;
}

}  // namespace kqtr
