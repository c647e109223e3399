#include "kqtr/kqtr.h"

#include "common/grid_report.h"
#include "common/invocation.h"
#include "common/log_line.h"
#include "platform/console.h"
#include "platform/station_lock.h"

namespace kqtr {
namespace {

common::HourGrid* GridOfKind(ForwardingHistory& history, char kind) {
  switch (kind) {
    case 'T':
      return &history.traffic;
    case 'B':
      return &history.bulletin;
    case 'P':
      return &history.private_mail;
    default:  // refused and other messages are not counted
      return nullptr;
  }
}

void PrintMissingParameter() {
  common::PrintMissingOutputFile();
}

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
  // One run at a time reads and replaces the history; the log is the BBS's and takes no lock.
  const platform::StationLock lock = platform::TakeStationLock(kHistoryName);
  ForwardingHistory history;
  platform::TextReader history_in = OpenHistory(history);
  if (args.empty()) {
    PrintMissingParameter();
    return common::kMissingOutputExit;
  }
  // The grids are read before the output file is created: should the output name the
  // history itself, its counts are in memory and come back whole when it is rewritten.
  ReadGrids(history_in, history);
  history_in.Close();
  platform::FileWriter out = platform::FileWriter::CreateOrThrow(args[0]);
  CountForwardingLines(log, history);
  WriteHistory(history);
  WriteReport(out, history);
  out.Close();
  return 0;
}

}  // namespace kqtr
