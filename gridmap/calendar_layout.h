// The calendar of a log laid out as the page and the terminal draw it: a column a week,
// a row a weekday (Sunday first), a period of months at a time, with each kind's colour
// scale, totals and busiest day.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gridmap/station_map.h"

namespace gridmap {

constexpr std::array<const char*, kCalendarKinds> kCalendarTitles = {
    "Connects", "Traffic forwarded (NTS)", "Bulletins forwarded", "Private mail forwarded"};
// The names of the kinds in the JSON.
constexpr std::array<const char*, kCalendarKinds> kCalendarKeys = {"connects", "traffic",
                                                                   "bulletins", "private"};
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct CalendarCell {
  std::int32_t day = 0;
  bool in_log = false;  // a day from the log's first date to its last within the period
  Count count = 0;
  int level = 0;
};

// The weeks of one period: `cells[week][weekday]`.
struct CalendarPeriod {
  int year = 0;
  int first_month = 1;
  int weeks = 0;
  std::vector<std::array<CalendarCell, common::kWeekDays>> cells;
};

// The periods of `months` months (12 or 6) that hold days from the log's first date to
// its last, the same for every kind, so that the calendars of the kinds line up; a
// period without a dated line of any kind is left out. Empty for a log without a dated
// line.
std::vector<CalendarPeriod> CalendarPeriods(const LogCalendar& calendar, CalendarKind kind,
                                            int months);

// Where the months of a period are named: above the week that holds the first day of a
// month, and above the first week for a month that began before the log; a name that
// would run into the next is left out (a label takes four weeks).
struct MonthLabel {
  int week;
  int month;
};
std::vector<MonthLabel> MonthLabels(const CalendarPeriod& period);

struct CalendarSummary {
  Count total = 0;
  int days_with_lines = 0;
  std::int32_t busiest_day = 0;
  Count busiest_count = 0;  // the largest count of a day, the top of the colour scale
  Count undated = 0;
};
CalendarSummary SummaryOf(const LogCalendar& calendar, CalendarKind kind);
// "1234 on 56 days; busiest 2026-03-04 (87); 3 without a usable date"
std::string SummaryText(const CalendarSummary& summary);

struct WeekdayHourTotals {
  std::array<Count, common::kWeekDays> rows{};
  std::array<Count, kHours> columns{};
  Count grand = 0;
  Count largest = 0;
};
WeekdayHourTotals TotalsOf(const WeekdayHours& cells);

}  // namespace gridmap
