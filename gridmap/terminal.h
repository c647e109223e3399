// The grids on a terminal: coloured blocks in the 256 colours, or shades of ASCII
// characters where there is no colour, each grid with its totals, within 80 columns.
#pragma once

#include <string>
#include <vector>

#include "gridmap/station_map.h"

namespace gridmap {

std::vector<std::string> TerminalLines(const Drawing& drawing, bool colour);

}  // namespace gridmap
