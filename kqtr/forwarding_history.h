// The history file "kqtrhist.qvx": the stamp of the last forwarding line examined and
// the three grids of forwarded messages, traffic, bulletins and private mail.
#pragma once

#include <string>
#include <string_view>

#include "common/forwarding_history.h"
#include "common/hour_grid.h"
#include "common/log_line.h"
#include "platform/text_file.h"

namespace kqtr {

constexpr std::string_view kHistoryName = common::kForwardingHistoryFile;

// The history's content and its reader are shared with gridmap, in common/.
using common::ForwardingHistory;

// Opens the history for reading and takes its stamp (the first line, cut to 24
// characters). A history that does not exist is created at once, empty, and has the
// stamp "0". One that exists but cannot be read ends the run with the run-time error
// report rather than being created anew over the old counts.
platform::TextReader OpenHistory(ForwardingHistory& history);

// Reads the three grids after the stamp, when the stamp is longer than three
// characters; a shorter one (an empty or damaged first line) becomes "0" and leaves the
// grids at zero. Run-time error 106 for text that is not a count.
void ReadGrids(platform::TextReader& in, ForwardingHistory& history);

// Rewrites the history whole through a temporary, so that a failure at any point leaves
// the old file.
void WriteHistory(const ForwardingHistory& history);

}  // namespace kqtr
