/*
 * Turns local times into dated names and ISO stamps, and dated names back into days whose age can
 * be counted. DayOfName accepts the form DateName writes for four-digit years, so a folder's name
 * alone is enough for PastKeeping to judge it.
 */
#include "daily/calendar.h"

#include <cstdio>
#include <cstdlib>

namespace daily {
namespace {

// True for empty text too; DayOfName checks the length first, so its pieces are never empty.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
}

int NumberOf(std::string_view digits) {
  int number = 0;
  for (char c : digits) number = number * 10 + (c - '0');
  return number;
}

}  // namespace

std::string DateName(const platform::LocalTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
  return text;
}

std::optional<std::chrono::sys_days> DayOfName(std::string_view name) {
  // The length is tested first, which keeps the indexing and substr calls after it in range.
  if (name.size() != 10 || name[4] != '-' || name[7] != '-' || !AllDigits(name.substr(0, 4)) ||
      !AllDigits(name.substr(5, 2)) || !AllDigits(name.substr(8, 2)))
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{NumberOf(name.substr(0, 4))},
                                         std::chrono::month{unsigned(NumberOf(name.substr(5, 2)))},
                                         std::chrono::day{unsigned(NumberOf(name.substr(8, 2)))}};
  // Without this check the conversion below would carry 2026-02-30 over to March 2.
  if (!date.ok())
    return std::nullopt;
  return std::chrono::sys_days{date};
}

bool PastKeeping(std::chrono::sys_days day, std::chrono::sys_days today, int keep_days) {
  return (today - day).count() >= keep_days;
}

std::string IsoStamp(const platform::ZonedTime& time) {
  const platform::LocalTime& t = time.local;
  // The sign is printed apart, so -90 minutes gives "-01:30".
  const int offset = std::abs(time.utc_offset_minutes);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                t.day, t.hour, t.minute, t.second, time.utc_offset_minutes < 0 ? '-' : '+',
                offset / 60, offset % 60);
  return text;
}

}  // namespace daily
