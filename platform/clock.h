// The system clock, read in this one place (tests fix it from outside with faketime).
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
  int year;
  int month;  // 1-12
  int day;    // 1-31
  int hour;   // 0-23
  int minute;
  int second;
  int hundredths;
  int weekday;  // 0 Sunday - 6 Saturday
};

LocalTime Now();

// The time now in whole seconds since 1970-01-01 00:00 UTC.
std::int64_t NowSeconds();

// How many seconds local time (the zone that TZ names, else the system's) is ahead of
// UTC at an instant given in seconds since 1970-01-01 00:00 UTC.
std::int64_t LocalOffsetAt(std::int64_t instant);
// The local time with its distance from UTC, for time stamps that must say which time
// they are ("2026-12-31T02:10:00+01:00").
struct ZonedTime {
  LocalTime local;
  int utc_offset_minutes;  // east of UTC positive
};

ZonedTime NowWithOffset();

}  // namespace platform
