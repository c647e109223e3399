#include "check/stamps.h"

#include <array>
#include <chrono>

#include "common/log_line.h"
#include "platform/clock.h"

namespace check {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number of `width` digits at `index` (0-based); -1 when any of them is no digit.
int Digits(std::string_view text, size_t index, size_t width) {
  if (index + width > text.size())
    return -1;
  int value = 0;
  for (size_t i = index; i < index + width; ++i) {
    if (!IsDigit(text[i]))
      return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool IsValid(const WallTime& time) {
  using namespace std::chrono;
  const year_month_day date{year{time.year}, month{static_cast<unsigned>(time.month)},
                            day{static_cast<unsigned>(time.day)}};
  return date.ok() && time.hour >= 0 && time.hour < 24 && time.minute >= 0 && time.minute < 60 &&
         time.second >= 0 && time.second < 60;
}

}  // namespace

std::optional<WallTime> LogStamp(std::string_view line) {
  // Columns 1-3 a weekday name, 5-7 the month, 9-10 the day (a blank or a zero before a
  // day below 10), 12-19 the time, 21-24 the year. That the weekday fits the date is not
  // asked: the date is what counts.
  if (line.size() < common::kStampWidth || line[3] != ' ' || line[7] != ' ' || line[10] != ' ' ||
      line[13] != ':' || line[16] != ':' || line[19] != ' ')
    return std::nullopt;
  WallTime time{};
  time.month = common::MonthOfLine(line);
  time.day = line[8] == ' ' ? Digits(line, 9, 1) : Digits(line, 8, 2);
  time.hour = Digits(line, 11, 2);
  time.minute = Digits(line, 14, 2);
  time.second = Digits(line, 17, 2);
  time.year = Digits(line, 20, 4);
  if (common::WeekdayOfLine(line) == 0 || time.month == 0 || time.year < 0 || !IsValid(time))
    return std::nullopt;
  return time;
}

std::int64_t SecondsAsUtc(const WallTime& time) {
  using namespace std::chrono;
  const sys_days date{year{time.year} / month{static_cast<unsigned>(time.month)} /
                      day{static_cast<unsigned>(time.day)}};
  return static_cast<std::int64_t>(date.time_since_epoch().count()) * 86400 + time.hour * 3600 +
         time.minute * 60 + time.second;
}

std::int64_t LocalInstant(const WallTime& time, std::int64_t now) {
  // A wall time is UTC plus the offset in force at that instant. No zone changes its
  // offset twice within two days, so the offsets a day before and a day after are the
  // only ones the stamp can have been written with; each that holds at the instant it
  // gives is a reading of the stamp.
  constexpr std::int64_t kDay = 86400;
  const std::int64_t as_utc = SecondsAsUtc(time);
  const std::int64_t offset_before = platform::LocalOffsetAt(as_utc - kDay);
  const std::int64_t offset_after = platform::LocalOffsetAt(as_utc + kDay);
  std::array<std::int64_t, 2> readings{};
  size_t count = 0;
  for (std::int64_t offset : {offset_before, offset_after}) {
    const std::int64_t instant = as_utc - offset;
    if (platform::LocalOffsetAt(instant) == offset && (count == 0 || readings[0] != instant))
      readings[count++] = instant;
  }
  if (count == 0)
    return as_utc - offset_before;  // in the skipped hour
  if (count == 1)
    return readings[0];
  const std::int64_t earlier = std::min(readings[0], readings[1]);
  const std::int64_t later = std::max(readings[0], readings[1]);
  return later <= now ? later : earlier;
}

std::optional<std::int64_t> IsoInstant(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS and then the offset.
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  WallTime time{Digits(text, 0, 4),  Digits(text, 5, 2),  Digits(text, 8, 2),
                Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2)};
  if (time.year < 0 || !IsValid(time))
    return std::nullopt;
  std::string_view zone = text.substr(19);
  std::int64_t offset = 0;
  if (zone != "Z") {
    const bool with_colon = zone.size() == 6 && zone[3] == ':';
    if ((zone.size() != 5 && !with_colon) || (zone[0] != '+' && zone[0] != '-'))
      return std::nullopt;
    const int hours = Digits(zone, 1, 2);
    const int minutes = Digits(zone, with_colon ? 4 : 3, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
      return std::nullopt;
    offset = (hours * 3600 + minutes * 60) * (zone[0] == '-' ? -1 : 1);
  }
  return SecondsAsUtc(time) - offset;
}

}  // namespace check
