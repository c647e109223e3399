#include "kqtr/kqtr.h"

#include <cstring>

#include "common/grid_report.h"
#include "common/invocation.h"
#include "common/log_line.h"
#include "common/log_scan.h"
#include "common/output_guard.h"
#include "platform/console.h"
#include "platform/replacement_file.h"
#include "platform/station_lock.h"

namespace kqtr {
namespace {

// Creating the report over the log or the history would empty a file that the run is
// about to read (the log) or write the report into the file that is then replaced (the
// history), so that mix-up is refused before anything is created.
bool OutputWouldWriteOverInput(const std::string& output) {
  return common::WouldWriteOver(output, kLogName) || common::WouldWriteOver(output, kHistoryName);
}

constexpr common::KeywordPattern kForwarding = common::PatternOf(common::kMsgFwd);

// The forwarding lines of the log, or of one part of it.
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
    // Refused and other messages move the stamp but are not counted.
    common::PartGrid* grid =
        common::OfKind(common::MessageKind(line), bulletin, traffic, private_mail);
    if (grid)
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

platform::TextReader OpenHistory(ForwardingHistory& history) {
  // A history that is there but will not open ends the run: creating it anew would wipe
  // its counts. A new one is empty, and its stamp too short to be one.
  platform::TextReader in = platform::TextReader::OpenOrCreate(kHistoryName);
  common::ReadForwardingStamp(in, history);
  return in;
}

void CountForwardingLines(platform::TextReader& log, ForwardingHistory& history,
                          const common::ScanPlan& plan) {
  const ForwardingCounts counts = common::ScanLog(log, history.stamp, ForwardingCounts{}, plan);
  // HourGrid counts stop at the largest 32-bit count, as the grids of old did.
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

void WriteHistoryAndReport(const ForwardingHistory& history, platform::ReplacementFile& report) {
  WriteReport(report.writer(), history);
  platform::ReplacementFile history_file(kHistoryName);
  common::WriteForwardingHistory(history_file.writer(), history);
  platform::ReplacementFile::CommitInOrder(history_file, report);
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
  common::ReadForwardingGrids(history_in, history);
  history_in.Close();
  // The report is built beside its file and put in its place only after the history: a
  // run that fails on the way leaves both as the last run left them.
  platform::ReplacementFile report(args[0]);
  CountForwardingLines(log, history);
  WriteHistoryAndReport(history, report);
  return 0;
}

}  // namespace kqtr
