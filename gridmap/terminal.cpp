#include "gridmap/terminal.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "gridmap/calendar_layout.h"
#include "gridmap/log_calendar.h"
#include "gridmap/outside_text.h"
#include "gridmap/scale.h"

namespace gridmap {
namespace {

// Two characters a cell: zero as dots, then lighter to denser shades.
constexpr std::array<const char*, kScaleLevels + 1> kShades = {". ", "::", "--", "==", "++",
                                                               "**", "oo", "##", "%%", "@@"};
constexpr const char* kReset = "\x1b[0m";
constexpr int kDarkestShade = 134;  // a middle violet

std::string RightAligned(Count number, size_t width) {
  std::string digits = std::to_string(number);
  return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

// One cell, two characters wide; `cells` is the width in characters (2 for a grid
// cell, 1 for a station's strip or a day of the calendar).
std::string Block(int level, bool colour, int cells) {
  if (!colour)
    return std::string(kShades[static_cast<size_t>(level)]).substr(0, static_cast<size_t>(cells));
  if (level == 0)  // a dim dot on the terminal's own background
    return "\x1b[38;5;245m" + std::string(cells == 2 ? "\u00b7 " : "\u00b7") + kReset;
  const std::string background = "\x1b[48;5;" + std::to_string(LevelTerminalColour(level)) + "m";
  if (level == kScaleLevels) {
    // The darkest step is nearly black, lost on a dark terminal: a light shade over it
    // keeps it in sight there and still the darkest cell on a light one.
    std::string shade;
    for (int i = 0; i < cells; ++i) shade += "\u2591";
    return background + "\x1b[38;5;" + std::to_string(kDarkestShade) + "m" + shade + kReset;
  }
  return background + std::string(static_cast<size_t>(cells), ' ') + kReset;
}

std::string HourHeader() {
  std::string line = "   ";
  for (int hour = 0; hour < kHours; hour += 3) {
    std::string label = std::to_string(hour);
    line += label + std::string(6 - label.size(), ' ');
  }
  return line;
}

// Text from a file, as UTF-8 (code page 437 when it is not), with its control characters
// shown as "?": a call sign must not be able to send escape sequences to the terminal,
// neither through ESC nor through the C1 controls U+0080 to U+009F (U+009B is the escape
// CSI on its own), which UTF-8 writes as C2 80 to C2 9F. The console shows a line that
// is no UTF-8 as code page 437 throughout, the program's own dots and blocks included,
// so the text must not leave the line so.
std::string Printable(std::string_view outside) {
  const std::string text = Utf8Of(outside);
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1_control =
        byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (byte < 0x20 || byte == 0x7f || c1_control) {
      shown += '?';
      i += c1_control ? 1 : 0;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

// The text padded with blanks, or cut, to `width` columns; a character of several bytes
// takes one column.
std::string InColumns(std::string_view text, size_t width) {
  std::string out;
  size_t columns = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_character && columns == width)
      break;
    columns += starts_character;
    out += text[i];
  }
  return out + std::string(width - columns, ' ');
}

size_t ColumnsOf(std::string_view text) {
  size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// A title with the file it comes from, "TITLE  (NAME)", within 80 columns: a name too
// long for the line loses the start of its path, so that the file's own name stays.
std::string TitleLine(std::string_view title, std::string_view outside_name) {
  constexpr size_t kWidth = 80;
  constexpr size_t kShortestName = 12;
  const std::string head = Printable(title) + "  (";
  std::string name = Printable(outside_name);
  const size_t room = std::max(kShortestName, kWidth - std::min(kWidth, ColumnsOf(head) + 1));
  if (ColumnsOf(name) <= room)
    return head + name + ")";
  while (ColumnsOf(name) > room - 3) {
    size_t next = 1;
    while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80) ++next;
    name.erase(0, next);
  }
  return head + "..." + name + ")";
}

// The scale, wrapped so that no line passes 80 columns.
void AddLegend(std::vector<std::string>& lines, Count largest, bool colour) {
  constexpr size_t kWidth = 80;
  std::string line = "   " + Block(0, colour, 2) + " 0";
  size_t shown = 3 + 2 + 2;
  for (const LevelRange& range : LevelRanges(largest)) {
    std::string label = std::to_string(range.first);
    if (range.last != range.first)
      label += "-" + std::to_string(range.last);
    if (shown + 2 + 2 + 1 + label.size() > kWidth) {
      lines.push_back(line);
      line = "  ";
      shown = 2;
    }
    line += "  " + Block(range.level, colour, 2) + " " + label;
    shown += 2 + 2 + 1 + label.size();
  }
  lines.push_back(line);
}

// One row of 24 hour cells after a label of two columns, with the row's total.
void AddHourRow(std::vector<std::string>& lines, std::string_view label,
                const std::array<Count, kHours>& cells, Count total, Count largest, bool colour) {
  std::string line = std::string(label) + " ";
  for (Count count : cells) line += Block(Level(count, largest), colour, 2);
  lines.push_back(line + " " + RightAligned(total, 6));
}

// Hour h takes columns 4 + 2h and 5 + 2h: a total of an odd hour ends under its cell on
// the first line, one of an even hour on the second, four columns each.
void AddColumnTotals(std::vector<std::string>& lines, const std::array<Count, kHours>& totals) {
  std::string odd = "   ";
  std::string even = " ";
  for (size_t hour = 0; hour < kHours; hour += 2) {
    even += RightAligned(totals[hour], 4);
    odd += RightAligned(totals[hour + 1], 4);
  }
  lines.push_back(odd);
  lines.push_back(even);
}

void AddGrid(std::vector<std::string>& lines, const Source& source, const Grid& grid, bool colour) {
  const Count largest = LargestCount(grid);
  lines.push_back(TitleLine(grid.title, source.name));
  lines.push_back(HourHeader() + "  total");
  for (int day = 1; day < kDays; ++day)
    AddHourRow(lines, RightAligned(day, 2), grid.cells[day], grid.row_totals[day], largest, colour);
  AddColumnTotals(lines, grid.column_totals);
  std::string total = "Grand total " + std::to_string(grid.grand_total);
  if (Count without_day = CountsWithoutDay(grid); without_day != 0)
    total += ", " + std::to_string(without_day) + " without a day number";
  lines.push_back(total);
  AddLegend(lines, largest, colour);
  lines.emplace_back();
}

void AddConnects(std::vector<std::string>& lines, const Connects& connects, bool colour) {
  constexpr Count kBarWidth = 50;
  const Count busiest_day = std::max<Count>(
      1, *std::max_element(connects.weekday_totals.begin(), connects.weekday_totals.end()));
  lines.push_back("Connects by weekday");
  for (size_t day = 0; day < kWeekdayNames.size(); ++day) {
    const Count total = connects.weekday_totals[day];
    std::string name = kWeekdayNames[day];
    name.resize(10, ' ');
    std::string bar;
    for (Count i = 0; i < std::max<Count>(0, total) * kBarWidth / busiest_day; ++i)
      bar += colour ? "\u2588" : "#";
    lines.push_back(name + RightAligned(total, 8) + "  " + bar);
  }
  lines.emplace_back();
  lines.push_back("Station  0     6     12    18      likely hours");
  for (const Station& station : connects.stations) {
    const Count largest = *std::max_element(station.hours.begin(), station.hours.end());
    std::string line = InColumns(Printable(station.call_sign), common::kCallSignWidth) + "   ";
    for (int hour = 0; hour < kHours; ++hour)
      line += Block(Level(station.hours[hour], largest), colour, 1);
    line += "   ";
    for (const std::optional<int>& hour : station.ranking.hours) {
      if (hour)
        line += " " + std::to_string(*hour);
    }
    lines.push_back(line);
  }
  lines.emplace_back();
}

// One year of a calendar: a column a week, Sunday at the top, a character a day, the
// months named above their weeks. Days outside the log stay blank.
void AddCalendarYear(std::vector<std::string>& lines, const CalendarPeriod& year, bool colour) {
  std::string months = std::to_string(year.year) + " ";
  std::array<std::string, common::kWeekDays> rows;
  for (size_t weekday = 0; weekday < rows.size(); ++weekday)
    rows[weekday] = std::string(kWeekdayNames[weekday], 3) + "  ";
  for (const MonthLabel& label : MonthLabels(year)) {
    months.resize(5 + static_cast<size_t>(label.week), ' ');
    months += kMonthNames[static_cast<size_t>(label.month - 1)];
  }
  for (const auto& week : year.cells) {
    for (size_t weekday = 0; weekday < rows.size(); ++weekday) {
      const CalendarCell& cell = week[weekday];
      rows[weekday] += cell.in_log ? Block(cell.level, colour, 1) : " ";
    }
  }
  lines.push_back(months);
  for (const std::string& row : rows) lines.push_back(row);
}

void AddCalendar(std::vector<std::string>& lines, const LogCalendar& calendar, bool colour) {
  for (int kind = 0; kind < kCalendarKinds; ++kind) {
    const CalendarSummary summary = SummaryOf(calendar, static_cast<CalendarKind>(kind));
    lines.push_back(TitleLine(std::string(kCalendarTitles[kind]) + " by date", calendar.name));
    for (const CalendarPeriod& year :
         CalendarPeriods(calendar, static_cast<CalendarKind>(kind), 12))
      AddCalendarYear(lines, year, colour);
    lines.push_back("Total " + SummaryText(summary));
    AddLegend(lines, summary.busiest_count, colour);
    lines.emplace_back();

    const WeekdayHours& cells = calendar.weekday_hours[static_cast<size_t>(kind)];
    lines.push_back(std::string(kCalendarTitles[kind]) + " by weekday and hour");
    lines.push_back(HourHeader() + "  total");
    const WeekdayHourTotals totals = TotalsOf(cells);
    for (size_t weekday = 0; weekday < cells.size(); ++weekday) {
      AddHourRow(lines, std::string(kWeekdayNames[weekday], 2), cells[weekday],
                 totals.rows[weekday], totals.largest, colour);
    }
    AddColumnTotals(lines, totals.columns);
    AddLegend(lines, totals.largest, colour);
    lines.emplace_back();
  }
}

}  // namespace

std::vector<std::string> TerminalLines(const Drawing& drawing, bool colour) {
  std::vector<std::string> lines;
  for (const Source& source : drawing.sources) {
    for (const Grid& grid : source.grids) AddGrid(lines, source, grid, colour);
    if (source.connects)
      AddConnects(lines, *source.connects, colour);
  }
  if (drawing.calendar)
    AddCalendar(lines, *drawing.calendar, colour);
  return lines;
}

}  // namespace gridmap
