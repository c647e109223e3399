// The printed table of one HourGrid: title, two halves of the month under hour headers,
// row totals, column totals on two staggered lines and the grand total.
#pragma once

#include <string_view>

#include "common/hour_grid.h"
#include "platform/file_writer.h"

namespace common {

// Writes the table for `grid` under `title` into an open file and leaves it open. The
// totals are summed in 64 bits, so that counts near the 32-bit limit print whole.
void GridReport(platform::FileWriter& out, const HourGrid& grid, std::string_view title);

}  // namespace common
