// The day-by-hour table of counts that the log programs keep: 32 rows (day of the month
// 0 to 31; row 0 for lines whose day field is not a number) by 24 columns (hour 0-23).
#pragma once

#include <array>
#include <cstdint>

#include "platform/file_writer.h"
#include "platform/text_reader.h"

namespace common {

constexpr int kGridDays = 32;
constexpr int kGridHours = 24;

struct HourGrid {
  std::array<std::array<std::int32_t, kGridHours>, kGridDays> cells{};

  // Adds one to a cell; false (nothing counted) when day or hour lie outside the grid.
  // A cell at the largest 32-bit count stays there rather than wrap round.
  bool Count(int day, int hour);
};

// The counts of one part of a log, kept apart while several threads count, then added
// into a HourGrid. Sixty-four bits, so that no part can overflow.
struct PartGrid {
  std::array<std::array<std::int64_t, kGridHours>, kGridDays> cells{};

  // Adds one to a cell; nothing when day or hour lie outside the grid.
  void Count(int day, int hour) {
    if (day >= 0 && day < kGridDays && hour >= 0 && hour < kGridHours)
      ++cells[static_cast<size_t>(day)][static_cast<size_t>(hour)];
  }
  void Add(const PartGrid& other);
};

// Adds the counts of a part into a grid. A cell stops at the largest 32-bit count, as
// it does when it is counted one by one.
void AddCounts(HourGrid& grid, const PartGrid& counts);

// Reads the 768 counts of a grid from a history file, row by row (the reader's number
// rules: blanks and line ends passed over, 0 at the end of the file, error 106 for text
// that is not a number).
void ReadHourGrid(platform::TextReader& in, HourGrid& grid);

// Writes the 768 counts as one line, row by row, each count in decimal followed by one
// blank, then the line end.
void WriteHourGrid(platform::FileWriter& out, const HourGrid& grid);

}  // namespace common
