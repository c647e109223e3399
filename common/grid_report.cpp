#include "common/grid_report.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/file_writer.h"

namespace common {
namespace {

constexpr int kFirstHalfEnd = 15;  // days 1-15 stand under the first header
constexpr int kLastDay = 31;

// Totals are kept in 64 bits: 24 or 768 cells near the 32-bit limit would overflow a
// 32-bit sum, and the table should show what was counted.
using Total = std::int64_t;

void AppendRightAligned(std::string& out, Total value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width)
    out.append(width - digits.size(), ' ');
  out += digits;
}

std::string HourHeader() {
  std::string line = "   ";
  for (int hour = 0; hour < kGridHours; ++hour) {
    AppendRightAligned(line, hour, 2);
    line += ' ';
  }
  return line;
}

void WriteHeaderAndRule(platform::FileWriter& out) {
  out.WriteLine(HourHeader());
  out.WriteLine(std::string(79, '-'));
}

void WriteDayRow(platform::FileWriter& out, const HourGrid& grid, int day) {
  std::string line;
  AppendRightAligned(line, day, 2);
  line += ' ';
  Total row_total = 0;
  for (std::int32_t cell : grid.cells[static_cast<size_t>(day)]) {
    // Three-digit counts do not fit the two columns under the hour label.
    if (cell < 100) {
      AppendRightAligned(line, cell, 2);
      line += ' ';
    } else {
      line += "** ";
    }
    row_total += cell;
  }
  AppendRightAligned(line, row_total, 3);
  out.WriteLine(line);
}

// One of the two staggered totals lines: the totals of the odd hours, or of the even
// ones, so that wide totals of neighbouring hours never touch.
void WriteTotalsLine(platform::FileWriter& out, const std::array<Total, kGridHours>& totals,
                     bool odd_hours) {
  std::string line = "  ";
  for (int hour = 0; hour < kGridHours; ++hour) {
    if ((hour % 2 == 1) == odd_hours) {
      AppendRightAligned(line, totals[static_cast<size_t>(hour)], 3);
    } else {
      line += "   ";
    }
  }
  out.WriteLine(line);
}

}  // namespace

void GridReport(platform::FileWriter& out, const HourGrid& grid, std::string_view title) {
  out.WriteLine(title);
  WriteHeaderAndRule(out);
  for (int day = 1; day <= kFirstHalfEnd; ++day) WriteDayRow(out, grid, day);
  out.WriteLine();
  WriteHeaderAndRule(out);
  for (int day = kFirstHalfEnd + 1; day <= kLastDay; ++day) WriteDayRow(out, grid, day);

  // Row 0 (lines without a day number) is never printed, but its counts belong to the
  // column totals and the grand total.
  std::array<Total, kGridHours> column_totals{};
  for (const auto& row : grid.cells) {
    for (size_t hour = 0; hour < row.size(); ++hour) column_totals[hour] += row[hour];
  }
  Total grand_total = 0;
  for (Total total : column_totals) grand_total += total;

  WriteTotalsLine(out, column_totals, true);
  WriteTotalsLine(out, column_totals, false);
  out.WriteLine("Grand Total ... " + std::to_string(grand_total));
  out.WriteLine(std::string(79, '='));
}

}  // namespace common
