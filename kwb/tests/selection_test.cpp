/*
 * Checks the rules by which kwb selects log lines: dates become day numbers, day numbers become
 * flags, and the flags together with the kind switches decide whether a line passes. The day
 * numbers follow a leap-year table of 366 days, so a date has the same number whatever the year. A
 * range takes two steps, setting the begin and end dates and then filling the flags, and the tests
 * keep to that. The clean-up of typed dates and menu numbers is checked here too.
 */
#include "kwb/selection.h"

#include <gtest/gtest.h>

#include "kwb/console_io.h"

namespace kwb {
namespace {

struct DateCase {
  const char* date;
  int day;
};

// Shown by its date, so that gtest does not print the case's bytes, padding included.
void PrintTo(const DateCase& c, std::ostream* os) {
  *os << '"' << c.date << '"';
}

class DayOfYearTest : public testing::TestWithParam<DateCase> {};

TEST_P(DayOfYearTest, ConvertsWithTheLeapYearTable) {
  EXPECT_EQ(DayOfYear(GetParam().date), GetParam().day) << GetParam().date;
}

// The day is added to the days before its month without a check against the month's length: Feb 45
// gives 31 + 45 = 76, Dec 40 gives 335 + 40 = 375 and Feb 00 gives 31. A blank may stand before a
// one-digit day but not after it.
INSTANTIATE_TEST_SUITE_P(
    Dates, DayOfYearTest,
    testing::Values(DateCase{"Jan 01", 1}, DateCase{"Feb 29", 60}, DateCase{"Mar 01", 61},
                    DateCase{"Aug 02", 215}, DateCase{"Dec 31", 366}, DateCase{"Dec 03", 338},
                    DateCase{"Feb 45", 76}, DateCase{"Mar  3", 63}, DateCase{"Mar 3", 63},
                    DateCase{"Dec 40", 375}, DateCase{"Feb 00", 31},
                    // Invalid: no day of the year.
                    DateCase{"Jan 00", 0}, DateCase{"Xyz 05", 0}, DateCase{"dec 03", 0},
                    DateCase{"Dec", 0}, DateCase{"Dec xx", 0}, DateCase{"Dec 3 ", 0},
                    DateCase{"Jan -5", 0}, DateCase{"", 0}));

// Turns the flags back into day numbers in rising order; the flag of day 1 has index 0. A range
// over the year's end therefore shows its January days first.
std::vector<int> SelectedDays(const Selection& selection) {
  std::vector<int> days;
  for (int day = 1; day <= kDaysInYear; ++day) {
    if (selection.selected_day[static_cast<size_t>(day - 1)] == kSelected)
      days.push_back(day);
  }
  return days;
}

// The same Selection is filled three times, which also shows that each call clears the flags of
// the one before.
TEST(FillSelectedDaysTest, SelectsForwardOverTheYearsEndAndOneDay) {
  Selection selection;
  FillSelectedDays(selection, 215, 218);
  EXPECT_EQ(SelectedDays(selection), (std::vector<int>{215, 216, 217, 218}));
  FillSelectedDays(selection, 365, 2);
  EXPECT_EQ(SelectedDays(selection), (std::vector<int>{1, 2, 365, 366}));
  FillSelectedDays(selection, 100, 100);
  EXPECT_EQ(SelectedDays(selection), (std::vector<int>{100}));
}

TEST(FillSelectedDaysTest, DaysAbove366HaveNoFlag) {
  Selection selection;
  FillSelectedDays(selection, 365, 375);  // Dec 30 to Dec 40
  EXPECT_EQ(SelectedDays(selection), (std::vector<int>{365, 366}));
  // The begin lies after the end, so the range runs over the year's end; days 375 and up have no
  // flag, which leaves Jan 01 and Jan 02.
  FillSelectedDays(selection, 375, 2);  // Dec 40 to Jan 02
  EXPECT_EQ(SelectedDays(selection), (std::vector<int>{1, 2}));
  FillSelectedDays(selection, 370, 380);
  EXPECT_TRUE(SelectedDays(selection).empty());
}

TEST(InDateRangeTest, UsesTheLineDateOnlyWhileARangeIsSet) {
  Selection selection;
  // With no range set the date is not looked at, so a line with an unreadable one passes; once a
  // range is set, it fails.
  const std::string garbled = "Sun ??? xx 10:00:00 2026 BBS QK0QVX";
  EXPECT_TRUE(InDateRange(selection, garbled));
  selection.begin_date = "Dec 30";
  selection.end_date = "Jan 02";
  FillSelectedDays(selection, 365, 2);
  EXPECT_FALSE(InDateRange(selection, garbled));
  EXPECT_TRUE(InDateRange(selection, "Thu Jan  1 10:00:00 2026 BBS QK0QVX"));
  EXPECT_TRUE(InDateRange(selection, "Wed Dec 31 10:00:00 2025 BBS QK0QVX"));
  // Dec 29 is day 364, one before the range begins.
  EXPECT_FALSE(InDateRange(selection, "Tue Dec 29 10:00:00 2025 BBS QK0QVX"));
  EXPECT_FALSE(InDateRange(selection, "Thu Jan"));
}

// Refused messages fail even with all switches on, and kind X passes even with all of them off.
TEST(KindPassesTest, FollowsTheSwitches) {
  Selection selection;
  for (char kind : {'B', 'T', 'P', 'X'}) {
    EXPECT_TRUE(KindPasses(selection, static_cast<common::MessageType>(kind))) << kind;
  }
  EXPECT_FALSE(KindPasses(selection, common::MessageType::kRefused));
  selection.bull_on = selection.nts_on = selection.sp_on = false;
  for (char kind : {'B', 'T', 'P', 'R'}) {
    EXPECT_FALSE(KindPasses(selection, static_cast<common::MessageType>(kind))) << kind;
  }
  EXPECT_TRUE(KindPasses(selection, common::MessageType::kOther));
}

TEST(NormaliseDateTest, TakesTheLogsLetterCase) {
  EXPECT_EQ(NormaliseDate("dec 03"), "Dec 03");
  EXPECT_EQ(NormaliseDate("DEC 31"), "Dec 31");
  EXPECT_EQ(NormaliseDate("aUg"), "Aug");
  EXPECT_EQ(NormaliseDate(""), "");
}

// Leading blanks are skipped and the first word must be a number as a whole; what follows it is
// ignored. The largest value taken is 32767, and longer digit strings must give nothing rather
// than wrap round to a valid choice.
TEST(ParseMenuNumberTest, TakesAWholeNumberOrNothing) {
  EXPECT_EQ(ParseMenuNumber("7"), 7);
  EXPECT_EQ(ParseMenuNumber("  11  and the rest"), 11);
  EXPECT_EQ(ParseMenuNumber("-3"), -3);
  EXPECT_EQ(ParseMenuNumber("32767"), 32767);
  EXPECT_EQ(ParseMenuNumber("32768"), std::nullopt);
  EXPECT_EQ(ParseMenuNumber("99999999999999999999"), std::nullopt);
  EXPECT_EQ(ParseMenuNumber("x"), std::nullopt);
  EXPECT_EQ(ParseMenuNumber("3x"), std::nullopt);
  EXPECT_EQ(ParseMenuNumber("-"), std::nullopt);
}

}  // namespace
}  // namespace kwb
