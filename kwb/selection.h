// The selection that the sysop sets from the main menu, and the line tests built on it:
// the processing date range (a table of selected days of the year) and the three kind
// switches BULL, NTS and SP.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/log_line.h"

namespace kwb {

constexpr std::string_view kNoDate = "?";
constexpr size_t kDateWidth = 6;  // "Mmm dd"
constexpr int kDaysInYear = 366;  // February always counts 29 days
constexpr char kSelected = 'Y';

struct Selection {
  std::string begin_date{kNoDate};
  std::string end_date{kNoDate};
  // The flag of day d of the year is selected_day[d - 1].
  std::array<char, kDaysInYear> selected_day{};
  bool bull_on = true;
  bool nts_on = true;
  bool sp_on = true;
};

// The day of the year of a date "Mmm dd" (month names as the log writes them, case
// included), or 0 when the date is invalid. The day is not checked against the month's
// length, so "Feb 45" is day 76.
int DayOfYear(std::string_view date);

// True while a range is set; without one every line is in range.
bool RangeSet(const Selection& selection);

// Selects the days from `begin_day` to `end_day` (both at least 1), over the year's end
// when the beginning lies after the end. Days above 366 have no flag.
void FillSelectedDays(Selection& selection, int begin_day, int end_day);

// Sets both dates back to "?": the whole log is processed again.
void ClearRange(Selection& selection);

// A typed date in the log's letter case: first letter a capital, the next two small.
std::string NormaliseDate(std::string_view typed);

// The date of a log line (columns 5-10) is in the range, or no range is set.
bool InDateRange(const Selection& selection, std::string_view line);

// The kind switches admit this message kind ('X' always, 'R' never).
bool KindPasses(const Selection& selection, common::MessageType kind);

// In the date range and of a kind that the switches admit.
bool IsEligible(const Selection& selection, std::string_view line);

}  // namespace kwb
