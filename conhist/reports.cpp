#include "conhist/reports.h"

#include "common/grid_report.h"

namespace conhist {
namespace {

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
  for (const std::optional<int>& hour : ranking.hours) {
    line += hour ? std::to_string(*hour) + "  " : "**  ";
  }
  return line;
}

}  // namespace

HourRanking RankHours(const std::array<std::int32_t, kDayHours>& hour_counts) {
  HourRanking ranking;
  std::array<std::int32_t, kDayHours> left = hour_counts;
  for (std::optional<int>& place : ranking.hours) {
    std::optional<size_t> busiest;
    for (size_t hour = 0; hour < kDayHours; ++hour) {
      if (left[hour] > 0 && (!busiest || left[hour] > left[*busiest]))
        busiest = hour;
    }
    if (!busiest)
      break;
    place = static_cast<int>(*busiest);
    left[*busiest] = 0;
  }
  return ranking;
}

std::string WeekdayTotalsLine(const StationTable& table) {
  // Blanks before each weekday's total, so that it ends under its name in the heading.
  static constexpr std::array<size_t, kWeekDays> kGaps = {13, 2, 3, 4, 7, 4, 5};
  // 64-bit sums: a hundred counts near the 32-bit limit must not wrap round.
  std::array<std::int64_t, kWeekDays> totals{};
  for (int i = 0; i < table.record_count; ++i) {
    const StationRecord& record = table.records[static_cast<size_t>(i)];
    for (size_t day = 0; day < kWeekDays; ++day) totals[day] += record.weekday_counts[day];
  }
  std::string line;
  for (size_t day = 0; day < kWeekDays; ++day) {
    line.append(kGaps[day], ' ');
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
