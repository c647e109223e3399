// The day/hour grids of the six log events: the count, the screen layout with a pause
// between the two halves of the month, and the complete report in kwb.dat.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/hour_grid.h"
#include "common/log_parts.h"
#include "kwb/console_io.h"
#include "kwb/log_scan.h"
#include "kwb/selection.h"
#include "platform/text_reader.h"

namespace kwb {

struct EventGrid {
  std::string_view keyword;  // the `EventKeyword`
  std::string_view title;
};

// In the order of the KWB submenu (choices 1 to 6) and of the complete report.
constexpr std::array<EventGrid, 6> kEventGrids = {{
    {"MSGIN", "Messages in to System -day/hour-"},
    {"MSGFWD", "Messages forwarded to other stations -day/hour-"},
    {"MSGREAD", "Messages read on this system -day/hour-"},
    {"MSGKILL", "Messages killed on this system -day/hour-"},
    {"BBS", "Connects to this system - day/hour -"},
    {"BYE", "Disconnects from this system -day/hour-"},
}};

constexpr std::string_view kReportFileName = "kwb.dat";

using AllGrids = std::array<common::HourGrid, kEventGrids.size()>;

// The six grids of kEventGrids over the eligible lines of the log: a cell per day of the
// month and hour. Lines whose day or hour field lies outside the grid are not counted.
AllGrids CountAllEvents(platform::TextReader& log, const Selection& selection,
                        const common::ScanPlan& plan = kLogAsItStands);

// The grid of one event, as CountAllEvents counts it.
common::HourGrid CountEvent(platform::TextReader& log, const Selection& selection,
                            std::string_view keyword);

// Pieces of both layouts.
std::string HourHeader();
std::string DayRow(const common::HourGrid& grid, int day);
std::array<std::string, 2> ColumnTotalLines(const common::HourGrid& grid);
std::string GrandTotalLine(const common::HourGrid& grid, std::string_view keyword);

// The lines of one grid in kwb.dat, the closing rule with its form feed included.
std::vector<std::string> ReportGridLines(const common::HourGrid& grid, const EventGrid& event,
                                         const Selection& selection);

// The grid on the console, the second half after a page pause.
void PrintScreenGrid(const common::HourGrid& grid, const EventGrid& event, RunFlags& flags);

// Writes the six grids into kwb.dat in the current directory, replacing the old report
// in one step.
void WriteCompleteReport(platform::TextReader& log, const Selection& selection);

}  // namespace kwb
