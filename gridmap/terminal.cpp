#include "gridmap/terminal.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "gridmap/scale.h"

namespace gridmap {
namespace {

// Two characters a cell: zero as dots, then lighter to denser shades.
constexpr std::array<const char*, kScaleLevels + 1> kShades = {". ", "::", "--", "==", "++",
                                                               "**", "oo", "##", "%%", "@@"};
constexpr const char* kReset = "\x1b[0m";

std::string RightAligned(Count number, size_t width) {
  std::string digits = std::to_string(number);
  return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

// One cell, two characters wide; `cells` is the width in characters (2 for a grid
// cell, 1 for a station's strip).
std::string Block(int level, bool colour, int cells) {
  if (!colour)
    return std::string(kShades[static_cast<size_t>(level)]).substr(0, static_cast<size_t>(cells));
  if (level == 0)  // a dim dot on the terminal's own background
    return "\x1b[38;5;245m" + std::string(cells == 2 ? "\u00b7 " : "\u00b7") + kReset;
  return "\x1b[48;5;" + std::to_string(LevelTerminalColour(level)) + "m" +
         std::string(static_cast<size_t>(cells), ' ') + kReset;
}

std::string HourHeader() {
  std::string line = "   ";
  for (int hour = 0; hour < kHours; hour += 3) {
    std::string label = std::to_string(hour);
    line += label + std::string(6 - label.size(), ' ');
  }
  return line;
}

// Text from a file, with its control characters shown as "?": a call sign must not be
// able to send escape sequences to the terminal.
std::string Printable(std::string_view outside) {
  std::string text(outside);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      c = '?';
  }
  return text;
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

void AddGrid(std::vector<std::string>& lines, const Source& source, const Grid& grid, bool colour) {
  const Count largest = LargestCount(grid);
  lines.push_back(Printable(grid.title) + "  (" + Printable(source.name) + ")");
  lines.push_back(HourHeader() + "  total");
  for (int day = 1; day < kDays; ++day) {
    std::string line = RightAligned(day, 2) + " ";
    for (int hour = 0; hour < kHours; ++hour) {
      line += Block(Level(grid.cells[day][hour], largest), colour, 2);
    }
    lines.push_back(line + " " + RightAligned(grid.row_totals[day], 6));
  }
  // Hour h takes columns 4 + 2h and 5 + 2h: a total of an odd hour ends under its cell on
  // the first line, one of an even hour on the second, four columns each.
  std::string odd = "   ";
  std::string even = " ";
  for (int hour = 0; hour < kHours; hour += 2) {
    even += RightAligned(grid.column_totals[hour], 4);
    odd += RightAligned(grid.column_totals[hour + 1], 4);
  }
  lines.push_back(odd);
  lines.push_back(even);
  std::string total = "Grand total " + std::to_string(grid.grand_total);
  if (Count without_day = CountsWithoutDay(grid); without_day != 0)
    total += ", " + std::to_string(without_day) + " without a day number";
  lines.push_back(total);
  AddLegend(lines, largest, colour);
  lines.emplace_back();
}

void AddConnects(std::vector<std::string>& lines, const Connects& connects, bool colour) {
  static constexpr std::array<const char*, 7> kDayNames = {
      "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  constexpr Count kBarWidth = 50;
  const Count busiest_day = std::max<Count>(
      1, *std::max_element(connects.weekday_totals.begin(), connects.weekday_totals.end()));
  lines.push_back("Connects by weekday");
  for (size_t day = 0; day < kDayNames.size(); ++day) {
    const Count total = connects.weekday_totals[day];
    std::string name = kDayNames[day];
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
    std::string line = Printable(station.call_sign);
    line.resize(common::kCallSignWidth, ' ');
    line += "   ";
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

}  // namespace

std::vector<std::string> TerminalLines(const std::vector<Source>& sources, bool colour) {
  std::vector<std::string> lines;
  for (const Source& source : sources) {
    for (const Grid& grid : source.grids) AddGrid(lines, source, grid, colour);
    if (source.connects)
      AddConnects(lines, *source.connects, colour);
  }
  return lines;
}

}  // namespace gridmap
