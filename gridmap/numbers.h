// The numbers of the grids for other programs: CSV with one row per cell, and JSON with
// the sources, their grids, totals and stations.
#pragma once

#include <string>
#include <string_view>

#include "gridmap/station_map.h"

namespace gridmap {

// RFC 4180: a header row "source,grid,day,hour,count", then one row for each cell of
// each grid, days 0 (the lines without a day number) to 31, CR LF after every row. A kwb
// cell of 100 or more that its row total does not settle has the count "100+".
std::string Csv(const Drawing& drawing);

// One JSON object; man gridmap describes its members. `made_at` as the page shows it.
std::string Json(const Drawing& drawing, std::string_view made_at);

}  // namespace gridmap
