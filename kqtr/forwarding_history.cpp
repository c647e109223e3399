#include "kqtr/forwarding_history.h"

namespace kqtr {
namespace {

// Stamps of this length or shorter are no time stamp: a new or damaged history.
constexpr size_t kShortestStamp = 3;

}  // namespace

platform::TextReader OpenHistory(ForwardingHistory& history) {
  // A history that is there but will not open ends the run: creating it anew would wipe
  // its counts. A new one is empty, and its stamp too short to be one.
  platform::TextReader in = platform::TextReader::OpenOrCreate(kHistoryName);
  in.ReadLine(history.stamp, common::kStampWidth);
  return in;
}

void ReadGrids(platform::TextReader& in, ForwardingHistory& history) {
  if (history.stamp.size() <= kShortestStamp) {
    history.stamp = std::string(common::kNoStamp);
    return;
  }
  common::ReadHourGrid(in, history.traffic);
  in.SkipLine();
  common::ReadHourGrid(in, history.bulletin);
  in.SkipLine();
  common::ReadHourGrid(in, history.private_mail);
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
