// What gridmap draws: the day/hour grids found in the files it read, with their totals,
// and the stations of a connect history.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/connect_history.h"
#include "common/hour_grid.h"

namespace gridmap {

using Count = std::int64_t;
constexpr int kDays = common::kGridDays;  // rows 0 to 31; row 0 is never drawn as a day
constexpr int kHours = common::kGridHours;

struct Grid {
  std::string title;
  std::array<std::array<Count, kHours>, kDays> cells{};
  // Cells that a kwb report prints as "**" and that its row total does not settle: the
  // count is 100 or more, and `cells` holds 100.
  std::array<std::array<bool, kHours>, kDays> at_least{};
  std::array<Count, kDays> row_totals{};
  // Column totals count row 0 too, as the text tables do.
  std::array<Count, kHours> column_totals{};
  Count grand_total = 0;
};

// A grid of counts with its totals summed from the cells.
Grid GridOfCounts(std::string title, const common::HourGrid& counts);

// The count of the lines that had no day number: in the hour totals, in no day row.
Count CountsWithoutDay(const Grid& grid);

// The largest count drawn (days 1 to 31).
Count LargestCount(const Grid& grid);

struct Station {
  std::string call_sign;
  std::array<std::int32_t, common::kMonthDays> days{};  // day 1 at index 0
  std::array<std::int32_t, common::kWeekDays> weekdays{};
  std::array<std::int32_t, common::kDayHours> hours{};
  common::HourRanking ranking;
};

struct Connects {
  std::array<Count, common::kWeekDays> weekday_totals{};
  std::vector<Station> stations;  // in table order: descending call sign
};

enum class Kind { kForwardingHistory, kConnectHistory, kKwbReport };

// One file that was read and what it holds.
struct Source {
  std::string name;  // as given on the command line
  Kind kind;
  std::string detail;  // the history's stamp, or the report's range line
  std::vector<Grid> grids;
  std::optional<Connects> connects;
};

// A file that gridmap cannot draw: it names the file and says why.
struct BadInput {
  std::string file;
  std::string reason;
};

// What the calendar of a log counts, each kind in a calendar of its own: the connects and
// the messages forwarded by kind, as conhist and kqtr count them.
enum CalendarKind { kConnects, kTraffic, kBulletins, kPrivateMail, kCalendarKinds };

// The days of the week, Sunday first, as the log names them.
constexpr std::array<const char*, common::kWeekDays> kWeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

using DayCounts = std::array<Count, kCalendarKinds>;
using WeekdayHours = std::array<std::array<Count, kHours>, common::kWeekDays>;

// The calendar of a whole log: the lines of each kind for every day that has any, and by
// weekday and hour. A day is a number of days since 1970-01-01.
struct LogCalendar {
  std::string name;  // as given on the command line
  std::map<std::int32_t, DayCounts> days;
  std::array<WeekdayHours, kCalendarKinds> weekday_hours{};
  // The lines of each kind without a usable date and hour: in no cell.
  DayCounts undated{};
};

// Everything one run draws: the files read, the default inputs that were passed over
// with the reason for each, and the calendar of a log.
struct Drawing {
  std::vector<Source> sources;
  std::vector<BadInput> not_drawn;
  std::optional<LogCalendar> calendar;
};

}  // namespace gridmap
