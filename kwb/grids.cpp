#include "kwb/grids.h"

#include "common/log_line.h"
#include "common/log_scan.h"
#include "kwb/text_format.h"
#include "platform/console.h"
#include "platform/replacement_file.h"
#include "platform/station_lock.h"
#include "platform/text_reader.h"

namespace kwb {
namespace {

using common::HourGrid;
using common::kGridHours;

constexpr int kLastDay = 31;
constexpr int kLastDayOnFirstScreen = 16;
constexpr int kFullCell = 100;  // counts from here on do not fit under the hour label
constexpr size_t kRuleWidth = 79;
constexpr char kFormFeed = '\f';

// Totals are shown as counted: 64-bit sums cannot go beyond what they add up, where the
// 16-bit totals of old turned a busy month negative.
using Total = std::int64_t;
using ColumnTotals = std::array<Total, kGridHours>;

ColumnTotals SumColumns(const HourGrid& grid) {
  ColumnTotals totals{};
  for (const auto& row : grid.cells) {
    for (int hour = 0; hour < kGridHours; ++hour) totals[hour] += row[hour];
  }
  return totals;
}

static_assert(kEventGrids[0].keyword == common::kMsgIn &&
              kEventGrids[1].keyword == common::kMsgFwd &&
              kEventGrids[2].keyword == common::kMsgRead &&
              kEventGrids[3].keyword == common::kMsgKill &&
              kEventGrids[4].keyword == common::kBbs && kEventGrids[5].keyword == common::kBye);

constexpr std::array<common::KeywordPattern, kEventGrids.size()> kEventPatterns = {
    common::PatternOf(kEventGrids[0].keyword), common::PatternOf(kEventGrids[1].keyword),
    common::PatternOf(kEventGrids[2].keyword), common::PatternOf(kEventGrids[3].keyword),
    common::PatternOf(kEventGrids[4].keyword), common::PatternOf(kEventGrids[5].keyword)};

// The index in kEventGrids of the event that the line records, or -1: IsEvent's rule for
// the six keywords, with the common cases decided without a search. No keyword is the
// beginning of another, so a line records one event at most, and the letters from column
// 26 on tell which one it can be.
int EventOfLine(std::string_view line) {
  constexpr size_t kKeywordIndex = 25;  // column 26
  if (line.size() < kKeywordIndex + 3)
    return -1;
  std::string_view start = line.substr(kKeywordIndex, 4);
  int candidate = -1;
  if (start[0] == 'B') {
    candidate = start[1] == 'B' ? 4 : start[1] == 'Y' ? 5 : -1;
  } else if (start.size() == 4 && start.substr(0, 3) == "MSG") {
    switch (start[3]) {
      case 'I':
        candidate = 0;
        break;
      case 'F':
        candidate = 1;
        break;
      case 'R':
        candidate = 2;
        break;
      case 'K':
        candidate = 3;
        break;
      default:
        break;
    }
  }
  if (candidate < 0)
    return -1;
  return common::IsEvent(line, kEventPatterns[static_cast<size_t>(candidate)]) ? candidate : -1;
}

// A day or hour field: two digits, or a blank and a digit, read directly; anything else
// as the shared field rule reads it.
int TwoColumnNumber(std::string_view line, size_t first_column) {
  if (line.size() >= first_column + 1) {
    char tens = line[first_column - 1];
    char units = line[first_column];
    bool units_digit = units >= '0' && units <= '9';
    if (units_digit && tens >= '0' && tens <= '9')
      return (tens - '0') * 10 + (units - '0');
    if (units_digit && tens == ' ')
      return units - '0';
  }
  return common::NumberField(line, first_column, 2);
}

// The six grids of the log, or of one part of it.
struct EventCounts {
  const Selection* selection = nullptr;
  // No range and every switch on: only a refused message is left out. Decided once, as
  // every line of the log asks.
  bool all_but_refused = false;
  std::array<common::PartGrid, kEventGrids.size()> grids;

  void Line(std::string_view line) {
    int event = EventOfLine(line);
    if (event >= 0 && Eligible(line)) {
      constexpr size_t kDayColumn = 9;
      constexpr size_t kHourColumn = 12;
      grids[static_cast<size_t>(event)].Count(TwoColumnNumber(line, kDayColumn),
                                              TwoColumnNumber(line, kHourColumn));
    }
  }
  void Append(const EventCounts& later) {
    for (size_t i = 0; i < grids.size(); ++i) grids[i].Add(later.grids[i]);
  }

  bool Eligible(std::string_view line) const {
    if (all_but_refused)
      return !common::HoldsRefusedMarker(line);
    return IsEligible(*selection, line);
  }
};

std::string RangeLine(const Selection& selection) {
  if (!RangeSet(selection))
    return "Entire Log File Processed";
  return "From " + selection.begin_date + " To " + selection.end_date;
}

void WriteDayRows(const HourGrid& grid, int first_day, int last_day) {
  for (int day = first_day; day <= last_day; ++day) platform::Console().Line(DayRow(grid, day));
}

// The hour header with its hour numbers in high intensity.
void WriteScreenHourHeader() {
  std::string header = HourHeader();
  auto& console = platform::Console();
  console.Write(header.substr(0, 3));
  HighLine(header.substr(3));
}

}  // namespace

AllGrids CountAllEvents(platform::TextReader& log, const Selection& selection,
                        const common::ScanPlan& plan) {
  EventCounts empty;
  empty.selection = &selection;
  empty.all_but_refused =
      !RangeSet(selection) && selection.bull_on && selection.nts_on && selection.sp_on;
  const EventCounts counts = common::ScanLog(log, common::kNoStamp, empty, plan);
  AllGrids grids;
  for (size_t i = 0; i < grids.size(); ++i) common::AddCounts(grids[i], counts.grids[i]);
  return grids;
}

HourGrid CountEvent(platform::TextReader& log, const Selection& selection,
                    std::string_view keyword) {
  // The six grids cost hardly more than one: the time goes into reading the lines.
  const AllGrids grids = CountAllEvents(log, selection);
  for (size_t i = 0; i < kEventGrids.size(); ++i) {
    if (kEventGrids[i].keyword == keyword)
      return grids[i];
  }
  return HourGrid{};
}

std::string HourHeader() {
  std::string header = "   ";
  for (int hour = 0; hour < kGridHours; ++hour) header += RightAligned(hour, 2) + " ";
  return header;
}

std::string DayRow(const HourGrid& grid, int day) {
  std::string row = RightAligned(day, 2) + " ";
  Total row_total = 0;
  for (std::int32_t cell : grid.cells[day]) {
    row += cell < kFullCell ? RightAligned(cell, 2) + " " : "** ";
    row_total += cell;
  }
  return row + RightAligned(row_total, 3);
}

std::array<std::string, 2> ColumnTotalLines(const HourGrid& grid) {
  ColumnTotals totals = SumColumns(grid);
  // Odd hours on the first line, even hours on the second, so that wide totals of
  // neighbouring hours never touch.
  std::array<std::string, 2> lines = {"  ", "  "};
  for (int hour = 0; hour < kGridHours; ++hour) {
    bool odd = hour % 2 == 1;
    lines[0] += odd ? RightAligned(totals[hour], 3) : "   ";
    lines[1] += odd ? "   " : RightAligned(totals[hour], 3);
  }
  return lines;
}

std::string GrandTotalLine(const HourGrid& grid, std::string_view keyword) {
  Total grand_total = 0;
  for (Total total : SumColumns(grid)) grand_total += total;
  return "Grand Total " + std::string(keyword) + "... " + std::to_string(grand_total);
}

std::vector<std::string> ReportGridLines(const HourGrid& grid, const EventGrid& event,
                                         const Selection& selection) {
  std::vector<std::string> lines;
  lines.emplace_back(event.title);
  lines.push_back(RangeLine(selection));
  lines.push_back(HourHeader());
  lines.emplace_back(kRuleWidth, '-');
  for (int day = 1; day <= kLastDay; ++day) lines.push_back(DayRow(grid, day));
  for (std::string& line : ColumnTotalLines(grid)) lines.push_back(std::move(line));
  lines.push_back(GrandTotalLine(grid, event.keyword));
  // The form feed starts each grid on a new page when the file is printed.
  lines.push_back(std::string(kRuleWidth, '=') + kFormFeed);
  return lines;
}

void PrintScreenGrid(const HourGrid& grid, const EventGrid& event, RunFlags& flags) {
  auto& console = platform::Console();
  console.Line(event.title);
  WriteScreenHourHeader();
  console.Line(std::string(kRuleWidth, '-'));
  WriteDayRows(grid, 1, kLastDayOnFirstScreen);
  PagePause(flags);
  // The prompt stays on the screen between the two halves.
  console.Line();
  WriteDayRows(grid, kLastDayOnFirstScreen + 1, kLastDay);
  WriteScreenHourHeader();
  for (const std::string& line : ColumnTotalLines(grid)) console.Line(line);
  console.Line(GrandTotalLine(grid, event.keyword));
  console.Line(std::string(kRuleWidth, '='));
}

void WriteCompleteReport(platform::TextReader& log, const Selection& selection) {
  // The file comes first, so that a report that cannot be written fails before the scan.
  const platform::StationLock lock = platform::TakeStationLock(kReportFileName);
  platform::ReplacementFile report(kReportFileName);
  const AllGrids grids = CountAllEvents(log, selection);
  for (size_t i = 0; i < kEventGrids.size(); ++i) {
    for (const std::string& line : ReportGridLines(grids[i], kEventGrids[i], selection)) {
      report.WriteLine(line);
    }
  }
  report.Commit();
}

}  // namespace kwb
