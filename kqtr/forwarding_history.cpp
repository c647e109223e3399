#include "kqtr/forwarding_history.h"

namespace kqtr {

platform::TextReader OpenHistory(ForwardingHistory& history) {
  // A history that is there but will not open ends the run: creating it anew would wipe
  // its counts. A new one is empty, and its stamp too short to be one.
  platform::TextReader in = platform::TextReader::OpenOrCreate(kHistoryName);
  in.ReadLine(history.stamp, common::kStampWidth);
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
