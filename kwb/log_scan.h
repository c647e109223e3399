// How kwb reads the log: every function takes the whole log, from its first line to its
// last, through the scan that the log programs share.
#pragma once

#include "common/log_line.h"
#include "common/log_parts.h"

namespace kwb {

// kwb shows the log as it stands, and has no next run to pick up a last line that has
// no line end yet: the overview, the grids, the searches and the NTS report all count it
// as it is. A log that is no longer written (a copy, last month's log) often ends so, and
// its last line is whole.
inline constexpr common::ScanPlan kLogAsItStands{.unfinished = common::UnfinishedLine::kCounted};

}  // namespace kwb
