/*
 * Runs the threshold functions over tables of texts and values. A range text is parsed, probed
 * with values on either side of its ends and printed back, and a second list holds texts that must
 * parse to nothing. The last tests cover which state wins and how ages are cut to larger units.
 */
#include "check/thresholds.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct RangeCase {
  const char* text;
  bool low_count;                // read as a count that alerts when low
  std::vector<long long> alert;  // values that alert
  std::vector<long long> quiet;  // values that do not
  const char* shown;             // as performance data shows it
};

TEST(Range, TheSyntaxOfMonitoringSystems) {
  const RangeCase cases[] = {
      {"30m", false, {1801, -1}, {0, 1800}, "1800"},
      {"1h:", false, {3599}, {3600, 99999}, "3600:"},
      {"~:1d", false, {86401}, {-5, 86400}, "~:86400"},
      {"10:20", false, {9, 21}, {10, 20}, "10:20"},
      {"@1m:2m", false, {60, 120}, {59, 121}, "@60:120"},
      {"90", false, {91}, {90}, "90"},
      {"5", true, {4, 0}, {5, 1000}, "5:"},
      {"5:", true, {4}, {5}, "5:"},
      {"2:10", true, {1, 11}, {2, 10}, "2:10"},
      {"@0:3", true, {0, 3}, {4}, "@0:3"},
      // "@3" is "@0:3" as everywhere: an alarm at three or fewer, never one at many.
      {"@3", true, {0, 3}, {4, 1000}, "@0:3"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto range = c.low_count ? check::ParseLowCountRange(c.text) : check::ParseTimeRange(c.text);
    // Leaves the whole test at the first text that fails to parse, because the lines below
    // dereference the range.
    ASSERT_TRUE(range);
    for (long long value : c.alert) EXPECT_TRUE(check::Alerts(*range, value)) << value;
    for (long long value : c.quiet) EXPECT_FALSE(check::Alerts(*range, value)) << value;
    EXPECT_EQ(check::RangeText(*range), c.shown);
  }
  // "99999999999d" passes as a plain number and fails only when its days are to become seconds;
  // "10:~" fails because "~" can stand only for the low end.
  for (const char* bad :
       {"", "x", "1.5h", "-5", "2h:1h", "1w", "10:~", "@", "5::", "99999999999d"}) {
    EXPECT_EQ(check::ParseTimeRange(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(check::ParseLowCountRange("5m"), std::nullopt);
}

TEST(Evaluate, CriticalBeforeWarning) {
  const check::Thresholds thresholds{*check::ParseTimeRange("1h"), *check::ParseTimeRange("30m")};
  // 2700 seconds is quiet for the warning range 0..3600 but outside the critical range 0..1800, so
  // critical does not depend on a warning.
  EXPECT_EQ(check::Evaluate(thresholds, 45 * 60), check::State::kCritical);
  EXPECT_EQ(check::Evaluate(thresholds, 10), check::State::kOk);
  EXPECT_EQ(check::Worse(check::State::kUnknown, check::State::kWarning), check::State::kWarning);
  EXPECT_EQ(check::Worse(check::State::kOk, check::State::kUnknown), check::State::kUnknown);
}

TEST(AgeText, UnitsAPersonReads) {
  EXPECT_EQ(check::AgeText(119), "119 s");
  EXPECT_EQ(check::AgeText(2820), "47 min");
  EXPECT_EQ(check::AgeText(2 * 3600 + 5 * 60 + 59), "2 h 5 min");
  EXPECT_EQ(check::AgeText(3 * 86400 + 7 * 3600), "3 d 7 h");
}

}  // namespace
