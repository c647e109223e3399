// The thresholds of a monitoring check in the range syntax that monitoring systems share:
// "10" alerts outside 0..10, "10:" below 10, "~:10" above 10, "10:20" outside 10..20 and
// "@10:20" inside it. Times take the suffixes s, m, h and d; a bare number is seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace check {

// The states of a check, as the exit codes that monitoring systems read.
enum class State : int { kOk = 0, kWarning = 1, kCritical = 2, kUnknown = 3 };

std::string_view StateName(State state);

// The state that matters more of two: CRITICAL, then WARNING, then UNKNOWN, then OK.
State Worse(State a, State b);

struct Range {
  std::optional<std::int64_t> low;   // none: no lower end ("~")
  std::optional<std::int64_t> high;  // none: no upper end
  bool alert_inside = false;         // "@": alert inside the range, not outside it
};

// True when `value` calls for the alert that the range stands for.
bool Alerts(const Range& range, std::int64_t value);

// The range as performance data shows it, in the value's own unit.
std::string RangeText(const Range& range);

// A time: a whole number with an optional suffix s, m, h or d; empty when the text is none.
std::optional<std::int64_t> ParseSeconds(std::string_view text);

// The range of a time threshold ("30m", "1h:", "@0:5m"); empty when the text is none.
std::optional<Range> ParseTimeRange(std::string_view text);

// The range of a count threshold. A count alerts when it is too low, so a bare number N
// reads as "N:" (alert below N); the other forms, "@N" among them, read as everywhere
// else.
std::optional<Range> ParseLowCountRange(std::string_view text);

struct Thresholds {
  Range warning;
  Range critical;
};

// CRITICAL when the critical range alerts, else WARNING when the warning range does, else OK.
State Evaluate(const Thresholds& thresholds, std::int64_t value);

// A time as a person reads it: "45 s", "47 min", "6 h 10 min", "3 d 2 h".
std::string AgeText(std::int64_t seconds);

}  // namespace check
