#include "gridmap/log_calendar.h"

#include <cstdio>
#include <cstring>

#include "common/log_line.h"
#include "common/log_scan.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"

namespace gridmap {
namespace {

const common::KeywordPattern kConnectEvent = common::PatternOf(common::kBbs);
const common::KeywordPattern kForwardEvent = common::PatternOf(common::kMsgFwd);

// The kind of calendar a line counts in, or kCalendarKinds for a line it passes over.
CalendarKind KindOfLine(std::string_view line) {
  // An event's keyword begins in column 26: most lines of a log (messages in, read,
  // killed, disconnects) are passed over on its first or fourth letter ("BBS", "MSGFWD").
  constexpr size_t kKeywordIndex = 25;
  if (line.size() < kKeywordIndex + 4)
    return kCalendarKinds;
  const char first = line[kKeywordIndex];
  const char fourth = line[kKeywordIndex + 3];
  if (!(first == 'B' && line[kKeywordIndex + 1] == 'B') && !(first == 'M' && fourth == 'F'))
    return kCalendarKinds;
  if (common::IsEvent(line, kConnectEvent))
    return kConnects;
  if (!common::IsEvent(line, kForwardEvent))
    return kCalendarKinds;
  switch (common::MessageKind(line)) {
    case common::MessageType::kTraffic:
      return kTraffic;
    case common::MessageType::kBulletin:
      return kBulletins;
    case common::MessageType::kPrivate:
      return kPrivateMail;
    default:
      return kCalendarKinds;
  }
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// The years a DOS clock can tell, and so the BBS stamp: a year outside them is a damaged
// line, which would otherwise stretch the calendar over centuries.
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

// The date of a time stamp ("Tue Mar  3 09:12:44 2026"): a month name, a day that the
// month has and a year of four digits after a blank that a DOS clock can tell; nullopt
// for anything else.
std::optional<Date> DateOfLine(std::string_view line) {
  if (line.size() < common::kStampWidth || line[19] != ' ')
    return std::nullopt;
  Date date;
  for (size_t i = 20; i < 24; ++i) {
    if (!IsDigit(line[i]))
      return std::nullopt;
    date.year = date.year * 10 + (line[i] - '0');
  }
  if (date.year < kFirstYear || date.year > kLastYear)
    return std::nullopt;
  date.month = common::MonthOfLine(line);
  if (date.month == 0 || !IsDigit(line[9]) || !(IsDigit(line[8]) || line[8] == ' '))
    return std::nullopt;
  date.day = common::DayOfLine(line);
  if (date.day < 1 || date.day > DaysInMonth(date.year, date.month))
    return std::nullopt;
  return date;
}

// The hour of columns 12 and 13: two digits, or a blank and a digit; -1 for any other.
int HourOfStamp(std::string_view line) {
  if (line.size() < 13 || !IsDigit(line[12]) || !(IsDigit(line[11]) || line[11] == ' '))
    return -1;
  const int hour = common::HourOfLine(line);
  return hour < kHours ? hour : -1;
}

}  // namespace

// Days from 1970-01-01 in the proleptic Gregorian calendar, counted in eras of 400 years
// so that the arithmetic stays in whole numbers for every year.
std::int32_t DayNumber(const Date& date) {
  const int year = date.year - (date.month <= 2 ? 1 : 0);
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int year_of_era = year - era * 400;
  const int day_of_year = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

Date DateOfDay(std::int32_t day) {
  const std::int32_t shifted = day + 719468;
  const std::int32_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const int day_of_era = shifted - era * 146097;
  const int year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int month_index = (5 * day_of_year + 2) / 153;  // 0 for March
  Date date;
  date.day = day_of_year - (153 * month_index + 2) / 5 + 1;
  date.month = month_index < 10 ? month_index + 3 : month_index - 9;
  date.year = year_of_era + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

int WeekdayOfDay(std::int32_t day) {
  // 1970-01-01 was a Thursday.
  return static_cast<int>(((day % 7) + 7 + 4) % 7);
}

std::string DateText(std::int32_t day) {
  const Date date = DateOfDay(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

void CalendarCounts::Line(std::string_view line) {
  const CalendarKind kind = KindOfLine(line);
  if (kind == kCalendarKinds)
    return;
  const int hour = HourOfStamp(line);
  // Most lines carry the date of the line before them: the text of it is compared, and
  // the date worked out only when it changes.
  const bool same_date = current_day_ != kNoDay && line.size() >= common::kStampWidth &&
                         std::memcmp(current_text_.data(), line.data() + 4, 6) == 0 &&
                         std::memcmp(current_text_.data() + 6, line.data() + 20, 4) == 0 &&
                         line[19] == ' ';
  if (!same_date) {
    const std::optional<Date> date = DateOfLine(line);
    if (!date || hour < 0) {
      ++calendar_.undated[kind];
      return;
    }
    if (current_day_ != kNoDay)
      AddToDays(current_day_, current_);
    current_day_ = DayNumber(*date);
    current_weekday_ = WeekdayOfDay(current_day_);
    current_ = {};
    std::memcpy(current_text_.data(), line.data() + 4, 6);
    std::memcpy(current_text_.data() + 6, line.data() + 20, 4);
  } else if (hour < 0) {
    ++calendar_.undated[kind];
    return;
  }
  ++current_[kind];
  ++calendar_.weekday_hours[kind][static_cast<size_t>(current_weekday_)][static_cast<size_t>(hour)];
}

void CalendarCounts::AddToDays(std::int32_t day, const DayCounts& counts) {
  DayCounts& sum = calendar_.days[day];
  for (size_t kind = 0; kind < kCalendarKinds; ++kind) sum[kind] += counts[kind];
}

void CalendarCounts::Append(const CalendarCounts& later) {
  for (const auto& [day, counts] : later.calendar_.days) AddToDays(day, counts);
  for (size_t kind = 0; kind < kCalendarKinds; ++kind) {
    calendar_.undated[kind] += later.calendar_.undated[kind];
    for (size_t weekday = 0; weekday < common::kWeekDays; ++weekday) {
      for (size_t hour = 0; hour < kHours; ++hour) {
        calendar_.weekday_hours[kind][weekday][hour] +=
            later.calendar_.weekday_hours[kind][weekday][hour];
      }
    }
  }
  if (later.current_day_ != kNoDay)
    AddToDays(later.current_day_, later.current_);
}

LogCalendar CalendarCounts::Calendar(std::string name) const {
  CalendarCounts whole = *this;
  if (whole.current_day_ != kNoDay) {
    whole.AddToDays(whole.current_day_, whole.current_);
    whole.current_day_ = kNoDay;
  }
  whole.calendar_.name = std::move(name);
  return whole.calendar_;
}

LogCalendar ReadLogCalendar(const std::string& name) {
  try {
    platform::TextReader in;
    if (!in.Open(name))
      throw BadInput{name, std::string("cannot be opened: ") + std::strerror(in.error())};
    return common::ScanLog(in, common::kNoStamp, CalendarCounts{}).Calendar(name);
  } catch (const platform::RunTimeError& error) {
    throw BadInput{name, "cannot be read (" + platform::RunTimeErrorReport(error) + ")"};
  }
}

}  // namespace gridmap
