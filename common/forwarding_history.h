// The history file "kqtrhist.qvx" of forwarded messages: the stamp of the last
// forwarding line examined and three grids, traffic, bulletins and private mail. kqtr
// keeps it; gridmap draws it.
#pragma once

#include <string>
#include <string_view>

#include "common/hour_grid.h"
#include "common/log_line.h"
#include "platform/file_writer.h"
#include "platform/text_reader.h"

namespace common {

constexpr std::string_view kForwardingHistoryFile = "kqtrhist.qvx";

struct ForwardingHistory {
  std::string stamp{kNoStamp};
  HourGrid traffic;
  HourGrid bulletin;
  HourGrid private_mail;
};

// Reads the stamp: the first line, cut to 24 characters.
void ReadForwardingStamp(platform::TextReader& in, ForwardingHistory& history);

// Reads the three grids after the stamp, when the stamp is longer than three
// characters; a shorter one (an empty or damaged first line) becomes "0" and leaves the
// grids at zero. Run-time error 106 for text that is not a count.
void ReadForwardingGrids(platform::TextReader& in, ForwardingHistory& history);

// Writes the whole history: the stamp line, then the three grids.
void WriteForwardingHistory(platform::FileWriter& out, const ForwardingHistory& history);

}  // namespace common
