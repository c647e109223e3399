// The complete report that kwb writes into kwb.dat: six grids, one for each logged event,
// each under its title and range line, with row, column and grand totals.
#pragma once

#include <string>
#include <vector>

#include "gridmap/station_map.h"
#include "platform/text_reader.h"

namespace gridmap {

struct KwbReport {
  std::string range;  // "Entire Log File Processed" or "From ... To ..."
  std::vector<Grid> grids;
};

// True when the third and fourth lines of a file are a grid's hour header and rule, as
// every section of the report begins.
bool StartsLikeKwbReport(const std::vector<std::string>& first_lines);

// Reads the six sections. A cell printed as "**" (100 or more) gets its count from the
// row total when it is the only one of its row; otherwise it is marked `at_least`.
// Throws BadInput (without the file name) for a report that is cut short or whose
// numbers do not add up.
KwbReport ReadKwbReport(platform::TextReader& in);

}  // namespace gridmap
