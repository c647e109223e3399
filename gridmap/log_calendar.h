// The calendar of the BBS log: each line of a kind that the calendar counts, by the date
// and hour that its time stamp gives.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gridmap/station_map.h"

namespace gridmap {

// A date of the calendar, and the day number that stands for it.
struct Date {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};
std::int32_t DayNumber(const Date& date);
Date DateOfDay(std::int32_t day);
int WeekdayOfDay(std::int32_t day);      // 0 for Sunday
std::string DateText(std::int32_t day);  // "YYYY-MM-DD"

// The counts of a run of log lines, as the log's part-wise count wants them: Line takes
// one line, Append the counts of the lines after these. The day being counted is kept
// apart from the table of days, so that a line costs no search of the table while the
// date stays the same, as it does for most of a log.
class CalendarCounts {
 public:
  void Line(std::string_view line);
  void Append(const CalendarCounts& later);
  // The calendar of the lines counted; `name` is the log's.
  LogCalendar Calendar(std::string name) const;

 private:
  void AddToDays(std::int32_t day, const DayCounts& counts);

  LogCalendar calendar_;
  // The date text of the line counted last (columns 5 to 10 and 21 to 24), its day and
  // that day's counts so far; `current_day_` is kNoDay before the first dated line.
  static constexpr std::int32_t kNoDay = INT32_MIN;
  std::array<char, 10> current_text_{};
  std::int32_t current_day_ = kNoDay;
  int current_weekday_ = 0;
  DayCounts current_{};
};

// Counts the whole log: on several threads when it is a plain file, line by line when it
// is not (a pipe). Throws BadInput for a log that cannot be opened or read.
LogCalendar ReadLogCalendar(const std::string& name);

}  // namespace gridmap
