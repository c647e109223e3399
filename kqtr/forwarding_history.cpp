#include "kqtr/forwarding_history.h"

#include "platform/dir_search.h"
#include "platform/run_time_error.h"

namespace kqtr {
namespace {

void CreateEmptyHistory() {
  platform::FileWriter created = platform::FileWriter::CreateOrThrow(kHistoryName);
  created.Close();
}

}  // namespace

platform::TextReader OpenHistory(ForwardingHistory& history) {
  platform::TextReader in;
  if (in.Open(kHistoryName)) {
    in.ReadLine(history.stamp, common::kStampWidth);
    return in;
  }
  platform::DirEntry entry;
  if (platform::StatEntry(kHistoryName, entry)) {
    // It is there but will not open: creating it anew would wipe its counts.
    platform::ThrowFromErrno(in.error(), "open", std::string(kHistoryName),
                             std::string(kHistoryName));
  }
  CreateEmptyHistory();
  history.stamp = std::string(common::kNoStamp);
  return in;
}

void ReadGrids(platform::TextReader& in, ForwardingHistory& history) {
  common::ReadForwardingGrids(in, history);
}

void WriteHistory(const ForwardingHistory& history) {
  platform::ReplacementFile file(kHistoryName);
  file.WriteLine(history.stamp);
  common::WriteHourGrid(file.writer(), history.traffic);
  common::WriteHourGrid(file.writer(), history.bulletin);
  common::WriteHourGrid(file.writer(), history.private_mail);
  file.Commit();
}

}  // namespace kqtr
