/*
 * Builds a grid with its totals and derives figures from it. Row 0 enters the column and grand
 * totals but is left out of the other two functions' loops, which is how CountsWithoutDay finds
 * it.
 */
#include "gridmap/station_map.h"

#include <algorithm>

namespace gridmap {

Grid GridOfCounts(std::string title, const common::HourGrid& counts) {
  Grid grid;
  grid.title = std::move(title);
  for (int day = 0; day < kDays; ++day) {
    for (int hour = 0; hour < kHours; ++hour) {
      const Count count = counts.cells[day][hour];
      grid.cells[day][hour] = count;
      grid.row_totals[day] += count;
      grid.column_totals[hour] += count;
      grid.grand_total += count;
    }
  }
  return grid;
}

Count CountsWithoutDay(const Grid& grid) {
  Count in_days = 0;
  for (int day = 1; day < kDays; ++day) in_days += grid.row_totals[day];
  return grid.grand_total - in_days;
}

// Starts at zero, so a grid with nothing above zero gives 0.
Count LargestCount(const Grid& grid) {
  Count largest = 0;
  for (int day = 1; day < kDays; ++day) {
    for (Count count : grid.cells[day]) largest = std::max(largest, count);
  }
  return largest;
}

}  // namespace gridmap
