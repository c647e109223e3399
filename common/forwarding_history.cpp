#include "common/forwarding_history.h"

#include "platform/file_writer.h"
#include "platform/text_reader.h"

namespace common {
namespace {

// Stamps of this length or shorter are no time stamp: a new or damaged history.
constexpr size_t kShortestStamp = 3;

}  // namespace

void ReadForwardingStamp(platform::TextReader& in, ForwardingHistory& history) {
  in.ReadLine(history.stamp, kStampWidth);
}

void ReadForwardingGrids(platform::TextReader& in, ForwardingHistory& history) {
  if (history.stamp.size() <= kShortestStamp) {
    history.stamp = std::string(kNoStamp);
    return;
  }
  ReadHourGrid(in, history.traffic);
  in.SkipLine();
  ReadHourGrid(in, history.bulletin);
  in.SkipLine();
  ReadHourGrid(in, history.private_mail);
}

void WriteForwardingHistory(platform::FileWriter& out, const ForwardingHistory& history) {
  out.WriteLine(history.stamp);
  WriteHourGrid(out, history.traffic);
  WriteHourGrid(out, history.bulletin);
  WriteHourGrid(out, history.private_mail);
}

}  // namespace common
