#include "kwb/selection.h"

#include <algorithm>
#include <optional>

#include "common/log_line.h"
#include "kwb/text_format.h"

namespace kwb {
namespace {

// The marker of a refused message, which makes it kind 'R' whatever else the line holds.
constexpr std::string_view kRefusedMarker = "(REJ)";

struct MonthStart {
  std::string_view name;
  int days_before;
};

constexpr std::array<MonthStart, 12> kMonthStarts = {{{"Jan", 0},
                                                      {"Feb", 31},
                                                      {"Mar", 60},
                                                      {"Apr", 91},
                                                      {"May", 121},
                                                      {"Jun", 152},
                                                      {"Jul", 182},
                                                      {"Aug", 213},
                                                      {"Sep", 244},
                                                      {"Oct", 274},
                                                      {"Nov", 305},
                                                      {"Dec", 335}}};

std::optional<int> DaysBeforeMonth(std::string_view name) {
  for (const MonthStart& month : kMonthStarts) {
    if (month.name == name)
      return month.days_before;
  }
  return std::nullopt;
}

// A signed decimal number after optional leading blanks; nothing for any other text,
// the empty one included (unlike a log field, where such text simply counts as 0).
std::optional<int> SignedNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size())
    return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9')
      return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

void SelectDays(Selection& selection, int first, int last) {
  for (int day = std::max(first, 1); day <= std::min(last, kDaysInYear); ++day) {
    selection.selected_day[static_cast<size_t>(day - 1)] = kSelected;
  }
}

}  // namespace

int DayOfYear(std::string_view date) {
  std::optional<int> days_before = DaysBeforeMonth(Columns(date, 1, 3));
  if (!days_before)
    return 0;
  std::optional<int> day = SignedNumber(Columns(date, 5, 2));
  if (!day)
    return 0;
  // A day of 0 or below can put the result at or before the year's start ("Jan 00"),
  // which is no day of the year.
  int result = *days_before + *day;
  return result >= 1 ? result : 0;
}

bool RangeSet(const Selection& selection) {
  return selection.begin_date != kNoDate;
}

void FillSelectedDays(Selection& selection, int begin_day, int end_day) {
  selection.selected_day.fill(0);
  if (begin_day <= end_day) {
    // A range that begins and ends on the same day selects that one day.
    SelectDays(selection, begin_day, end_day);
  } else {
    SelectDays(selection, begin_day, kDaysInYear);
    SelectDays(selection, 1, end_day);
  }
}

void ClearRange(Selection& selection) {
  selection.begin_date = kNoDate;
  selection.end_date = kNoDate;
}

std::string NormaliseDate(std::string_view typed) {
  std::string date(typed);
  if (!date.empty())
    date[0] = UpperCase(date.substr(0, 1))[0];
  for (size_t i = 1; i < 3 && i < date.size(); ++i) {
    if (date[i] >= 'A' && date[i] <= 'Z')
      date[i] = static_cast<char>(date[i] - 'A' + 'a');
  }
  return date;
}

bool InDateRange(const Selection& selection, std::string_view line) {
  if (!RangeSet(selection))
    return true;
  int day = DayOfYear(Columns(line, 5, kDateWidth));
  return day >= 1 && day <= kDaysInYear &&
         selection.selected_day[static_cast<size_t>(day - 1)] == kSelected;
}

bool KindPasses(const Selection& selection, common::MessageType kind) {
  switch (kind) {
    case common::MessageType::kBulletin:
      return selection.bull_on;
    case common::MessageType::kTraffic:
      return selection.nts_on;
    case common::MessageType::kPrivate:
      return selection.sp_on;
    case common::MessageType::kOther:
      return true;
    default:
      return false;
  }
}

bool IsEligible(const Selection& selection, std::string_view line) {
  if (!InDateRange(selection, line))
    return false;
  // With every switch on only a refused message is kept out, and that one is told by its
  // marker alone: the grids need not look for the ninth word of every line.
  if (selection.bull_on && selection.nts_on && selection.sp_on) {
    return line.find(kRefusedMarker) == std::string_view::npos;
  }
  return KindPasses(selection, common::MessageKind(line));
}

}  // namespace kwb
