/*
 * Turns threshold texts into ranges and tests values against them. Both public range parsers share
 * one template and differ in the number parser they pass and in what a bare number means. Failure
 * travels upward as an empty optional, so a caller gets a complete range or none.
 */
#include "check/thresholds.h"

#include <charconv>

namespace check {
namespace {

// Larger values cannot come from a sound log or threshold, and keeping below them keeps
// every product and difference inside 64 bits.
constexpr std::int64_t kLargest = std::int64_t{1} << 40;

// Takes the whole text as digits or nothing. from_chars accepts a minus sign, hence the test for
// negative values, and stops without error at a foreign character after the digits, hence the
// comparison with the end.
std::optional<std::int64_t> ParseWhole(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end || value < 0 || value > kLargest)
    return std::nullopt;
  return value;
}

// One end of a range: a number, parsed by `parse_value`, or "~" for no end at all.
template <typename Parse>
bool ParseEnd(std::string_view text, Parse parse_value, std::optional<std::int64_t>& end) {
  if (text == "~") {
    end.reset();
    return true;
  }
  end = parse_value(text);
  return end.has_value();
}

template <typename Parse>
std::optional<Range> ParseRange(std::string_view text, Parse parse_value, bool bare_is_low) {
  Range range;
  if (text.starts_with('@')) {
    range.alert_inside = true;
    text.remove_prefix(1);
  }
  // Splits at the first colon; a second one, as in "5::", lands in the high part, where the number
  // parser refuses it.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    auto value = parse_value(text);
    if (!value)
      return std::nullopt;
    // "@N" keeps its meaning of "@0:N" for a count too: an alarm at N or fewer is what
    // a low count calls for already.
    if (bare_is_low && !range.alert_inside) {
      range.low = value;
    } else {
      range.low = 0;
      range.high = value;
    }
    return range;
  }
  std::string_view low = text.substr(0, colon);
  std::string_view high = text.substr(colon + 1);
  if (low.empty())
    range.low = 0;
  else if (!ParseEnd(low, parse_value, range.low))
    return std::nullopt;
  if (!high.empty()) {
    // Parsed directly rather than through ParseEnd, so "~" is refused here; an open upper end is
    // written by leaving this part empty.
    range.high = parse_value(high);
    if (!range.high)
      return std::nullopt;
  }
  if (range.low && range.high && *range.low > *range.high)
    return std::nullopt;
  return range;
}

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

}  // namespace

std::string_view StateName(State state) {
  switch (state) {
    case State::kOk:
      return "OK";
    case State::kWarning:
      return "WARNING";
    case State::kCritical:
      return "CRITICAL";
    case State::kUnknown:
      break;
  }
  return "UNKNOWN";
}

State Worse(State a, State b) {
  // The order stands in this list because the enumerators are exit codes, where kUnknown is the
  // largest.
  for (State state : {State::kCritical, State::kWarning, State::kUnknown}) {
    if (a == state || b == state)
      return state;
  }
  return State::kOk;
}

bool Alerts(const Range& range, std::int64_t value) {
  // A missing end counts as met, and both ends belong to the range: "10:20" is quiet at 10 and at
  // 20.
  const bool inside = (!range.low || value >= *range.low) && (!range.high || value <= *range.high);
  return range.alert_inside ? inside : !inside;
}

// The short form needs a low end of exactly 0. An empty optional does not equal 0, so "~:10" keeps
// its "~".
std::string RangeText(const Range& range) {
  std::string text = range.alert_inside ? "@" : "";
  if (range.low == 0 && range.high && !range.alert_inside)
    return text + Number(*range.high);
  text += range.low ? Number(*range.low) : "~";
  text += ':';
  if (range.high)
    text += Number(*range.high);
  return text;
}

std::optional<std::int64_t> ParseSeconds(std::string_view text) {
  std::int64_t unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 's':
        unit = 1;
        break;
      case 'm':
        unit = 60;
        break;
      case 'h':
        unit = 3600;
        break;
      case 'd':
        unit = 86400;
        break;
      default:
        // Zero marks a last character that is no suffix; it stays in the text for ParseWhole to
        // judge.
        unit = 0;
    }
    if (unit != 0)
      text.remove_suffix(1);
    else
      unit = 1;
  }
  auto value = ParseWhole(text);
  // Dividing the limit first keeps the product from overflowing: with "d" the largest number
  // accepted is 12725829.
  if (!value || *value > kLargest / unit)
    return std::nullopt;
  return *value * unit;
}

std::optional<Range> ParseTimeRange(std::string_view text) {
  return ParseRange(text, ParseSeconds, false);
}

std::optional<Range> ParseLowCountRange(std::string_view text) {
  return ParseRange(text, ParseWhole, true);
}

State Evaluate(const Thresholds& thresholds, std::int64_t value) {
  if (Alerts(thresholds.critical, value))
    return State::kCritical;
  if (Alerts(thresholds.warning, value))
    return State::kWarning;
  return State::kOk;
}

// Remainders are dropped, not rounded, and a larger unit starts at two of it: 7199 gives "119
// min", 7200 gives "2 h 0 min".
std::string AgeText(std::int64_t seconds) {
  constexpr std::int64_t kMinute = 60;
  constexpr std::int64_t kHour = 60 * kMinute;
  constexpr std::int64_t kDay = 24 * kHour;
  if (seconds < 2 * kMinute)
    return Number(seconds) + " s";
  if (seconds < 2 * kHour)
    return Number(seconds / kMinute) + " min";
  if (seconds < 2 * kDay)
    return Number(seconds / kHour) + " h " + Number(seconds % kHour / kMinute) + " min";
  return Number(seconds / kDay) + " d " + Number(seconds % kDay / kHour) + " h";
}

}  // namespace check
