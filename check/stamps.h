// The times that the station's files carry, as instants (seconds since 1970-01-01 UTC):
// the log's stamps in local time without a zone, and the ISO 8601 times with an offset
// that the nightly batch writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace check {

// A date and time on the wall clock, with no zone.
struct WallTime {
  int year;
  int month;  // 1-12
  int day;
  int hour;
  int minute;
  int second;
};

// The stamp in columns 1 to 24 of a log line ("Thu Dec 31 23:00:28 2026"); empty when
// the line carries no weekday name and valid date and time there.
std::optional<WallTime> LogStamp(std::string_view line);

// Seconds since 1970-01-01 00:00 for the wall time read as UTC.
std::int64_t SecondsAsUtc(const WallTime& time);

// The instant of a local wall time. In the hour that is repeated when the clocks go back
// the stamp names two instants: the later one that is not after `now` is taken (else the
// earlier one). A time in the hour that is skipped when they go forward is read with the
// offset in force before the change.
std::int64_t LocalInstant(const WallTime& time, std::int64_t now);

// An ISO 8601 time with its offset ("2026-12-31T02:10:00+01:00", also "Z" or "+0100");
// empty when the text is none.
std::optional<std::int64_t> IsoInstant(std::string_view text);

}  // namespace check
