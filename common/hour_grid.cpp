#include "common/hour_grid.h"

#include <limits>
#include <string>

#include "platform/file_writer.h"
#include "platform/text_reader.h"

namespace common {

bool HourGrid::Count(int day, int hour) {
  if (day < 0 || day >= kGridDays || hour < 0 || hour >= kGridHours)
    return false;
  std::int32_t& cell = cells[static_cast<size_t>(day)][static_cast<size_t>(hour)];
  // A cell that has reached the largest count stays there: wrapping round to a negative
  // count would turn the busiest hour into the emptiest.
  if (cell < std::numeric_limits<std::int32_t>::max())
    ++cell;
  return true;
}

void PartGrid::Add(const PartGrid& other) {
  for (int day = 0; day < kGridDays; ++day) {
    for (int hour = 0; hour < kGridHours; ++hour) cells[day][hour] += other.cells[day][hour];
  }
}

void AddCounts(HourGrid& grid, const PartGrid& counts) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
  for (int day = 0; day < kGridDays; ++day) {
    for (int hour = 0; hour < kGridHours; ++hour) {
      std::int32_t& cell = grid.cells[day][hour];
      std::int64_t sum = cell + counts.cells[day][hour];
      cell = static_cast<std::int32_t>(sum < kLargest ? sum : kLargest);
    }
  }
}

void ReadHourGrid(platform::TextReader& in, HourGrid& grid) {
  for (auto& row : grid.cells) {
    for (auto& cell : row) cell = in.ReadNumber();
  }
}

void WriteHourGrid(platform::FileWriter& out, const HourGrid& grid) {
  // 768 counts of up to 11 characters and a blank each.
  std::string line;
  line.reserve(kGridDays * kGridHours * 12 + 2);
  for (const auto& row : grid.cells) {
    for (std::int32_t cell : row) {
      line += std::to_string(cell);
      line += ' ';
    }
  }
  out.WriteLine(line);
}

}  // namespace common
