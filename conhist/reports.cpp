/*
 * Turns a finished connect history into report text, changing nothing in it. WriteReports sets the
 * order: the chart grid, then one line of weekday totals, then a block for each station in table
 * order. The line builders return plain strings, and only the two Write functions touch the
 * output.
 */
#include "conhist/reports.h"

#include "common/grid_report.h"
#include "platform/file_writer.h"

namespace conhist {
namespace {

// A value wider than the field is written whole, never cut: with width 4, 42 becomes "  42" but
// 12345 takes five characters.
void AppendRightAligned(std::string& line, std::int64_t value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width)
    line.append(width - digits.size(), ' ');
  line += digits;
}

std::string StationCountsLine(const StationRecord& record) {
  static constexpr std::array<const char*, kWeekDays> kLabels = {
      " -- (S)-", " (M)-", " (T)-", " (W)-", " (T)-", " (F)-", " (S)-"};
  std::string line = record.call_sign;
  for (size_t i = 0; i < kWeekDays; ++i) {
    line += kLabels[i];
    line += std::to_string(record.weekday_counts[i]);
  }
  line += " \\";
  return line;
}

std::string RankingLine(const HourRanking& ranking) {
  std::string line = "Likely Hours to connect .....   ";
  // A rank with no hour prints "**", as wide as a two-digit hour.
  for (const std::optional<int>& hour : ranking.hours) {
    line += hour ? std::to_string(*hour) + "  " : "**  ";
  }
  return line;
}

}  // namespace

std::string WeekdayTotalsLine(const StationTable& table) {
  // Blanks before each weekday's total, so that it ends under its name in the heading.
  static constexpr std::array<size_t, kWeekDays> kGaps = {13, 2, 3, 4, 7, 4, 5};
  const std::array<std::int64_t, kWeekDays> totals = common::WeekdayTotals(table);
  std::string line;
  for (size_t day = 0; day < kWeekDays; ++day) {
    line.append(kGaps[day], ' ');
    // Sunday's total ends in column 17 (13 + 4), under the "y"; a total above 9999 pushes the
    // later ones right.
    AppendRightAligned(line, totals[day], 4);
  }
  return line;
}

void WriteStation(platform::FileWriter& out, const StationRecord& record) {
  out.WriteLine(StationCountsLine(record));
  out.WriteLine(RankingLine(RankHours(record.hour_counts)));
  out.WriteLine();
}

void WriteReports(platform::FileWriter& out, const ConnectHistory& history) {
  common::GridReport(out, history.chart, "TOTAL CONNECTS by DATE/HOUR GRID");
  out.WriteLine();
  out.WriteLine();

  out.WriteLine("TOTAL CONNECTS");
  out.WriteLine("BY DAY");
  out.WriteLine("OF THE");
  out.WriteLine("WEEK       Sunday Monday Tuesday Wednesday Thursday Friday Saturday");
  // These totals can be lower than the chart's, which also counts connects that found no station
  // record.
  out.WriteLine(WeekdayTotalsLine(history.table));
  out.WriteLine();
  out.WriteLine();

  out.WriteLine("MOST LIKELY TIME FOR CONNECT BY STATION, DAY OF WEEK AND HOUR");
  out.WriteLine();
  for (size_t i = 0; i < history.table.station_count(); ++i) {
    WriteStation(out, history.table.records[i]);
  }
}

}  // namespace conhist
