/*
 * Checks the pieces that decide a message file's fate without running the program: reading the age
 * limit, counting a file's age in days and building its console line. The first two are driven by
 * tables, where each row becomes a test of its own, named by its `name` field. The console line is
 * compared as whole text, so its spacing counts too.
 */
#include "q7ftool/message_age.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

struct NumberCase {
  const char* name;
  std::string text;
  std::optional<std::int32_t> value;  // none: refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NumberCase; a failure then shows the row's name instead of raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.name;
}

class AgeLimitText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(AgeLimitText, ReadsAWholeNumberOrRefusesTheText) {
  EXPECT_EQ(q7ftool::WholeNumber(GetParam().text), GetParam().value);
  // The same text as sole parameter must give the same result: a refusal comes through as no
  // value, not as the default of 30.
  EXPECT_EQ(q7ftool::AgeLimitFromArgs({GetParam().text}), GetParam().value);
}

// Blanks are taken before the number but not after it, and both ends of the 32-bit range are tried
// with their first neighbour outside. Row names become test names, so they must be unique and free
// of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgeLimitText,
    ::testing::Values(
        NumberCase{"Plain", "45", 45}, NumberCase{"LeadingBlanks", "   7", 7},
        NumberCase{"Zero", "0", 0}, NumberCase{"Negative", "-1", -1},
        NumberCase{"PlusSign", "+5", 5}, NumberCase{"Letters", "abc", std::nullopt},
        NumberCase{"TrailingLetter", "30d", std::nullopt},
        NumberCase{"LetterForDigit", "3O", std::nullopt},
        NumberCase{"Fraction", "30.5", std::nullopt}, NumberCase{"Option", "--help", std::nullopt},
        NumberCase{"TrailingBlank", "12 ", std::nullopt}, NumberCase{"Empty", "", std::nullopt},
        NumberCase{"SignOnly", "-", std::nullopt},
        NumberCase{"Largest", "2147483647", std::numeric_limits<std::int32_t>::max()},
        NumberCase{"Smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
        NumberCase{"BeyondRange", "2147483648", std::nullopt},
        NumberCase{"BelowRange", "-2147483649", std::nullopt},
        NumberCase{"FarBeyondRange", "99999999999999999999", std::nullopt}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(AgeLimit, DefaultUnlessExactlyOneParameter) {
  EXPECT_EQ(q7ftool::AgeLimitFromArgs({}), 30);
  EXPECT_EQ(q7ftool::AgeLimitFromArgs({"5", "6"}), 30);
}

struct AgeCase {
  const char* name;
  platform::DosDateTime stamp;
  platform::LocalTime today;
  std::int32_t age;
};

void PrintTo(const AgeCase& c, std::ostream* os) {
  *os << c.name;
}

class FileAge : public ::testing::TestWithParam<AgeCase> {};

// The expected ages equal 372 * years + 31 * months + days, each a plain difference. From 2/28 to
// 3/1 that is 31 + 1 - 28 = 4; from 12/20 to 1/10 of the next year, 372 - 341 - 10 = 21.
TEST_P(FileAge, CountsDaysWithMonthsOf31) {
  EXPECT_EQ(q7ftool::AgeInDays(GetParam().stamp, GetParam().today), GetParam().age);
}

// The last second of the day: SameDay still expects 0, so the time must not enter the age.
constexpr platform::DosDateTime Stamp(int year, int month, int day) {
  return {year, month, day, 23, 59, 59};
}

constexpr platform::LocalTime Today(int year, int month, int day) {
  return {year, month, day, 0, 0, 1, 0, 0};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAge,
    ::testing::Values(AgeCase{"SameDay", Stamp(2027, 4, 10), Today(2027, 4, 10), 0},
                      AgeCase{"MonthBefore", Stamp(2027, 3, 10), Today(2027, 4, 10), 31},
                      AgeCase{"MonthLessADay", Stamp(2027, 3, 11), Today(2027, 4, 10), 30},
                      AgeCase{"FebruaryHas31Too", Stamp(2027, 2, 28), Today(2027, 3, 1), 4},
                      AgeCase{"DecemberSeenInJanuary", Stamp(2026, 12, 20), Today(2027, 1, 10), 21},
                      AgeCase{"NewYearsEve", Stamp(2026, 12, 31), Today(2027, 1, 1), 1},
                      AgeCase{"YearBefore", Stamp(2026, 4, 10), Today(2027, 4, 10), 372},
                      AgeCase{"FutureDate", Stamp(2027, 4, 11), Today(2027, 4, 10), -1}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(StampLine, TimeWithLeadingZerosDateWithout) {
  platform::DirEntry entry;
  entry.stamp = {1992, 3, 7, 7, 5, 9};
  entry.attributes = platform::kAttrArchive;
  EXPECT_EQ(q7ftool::StampLine("msg001.dat", entry),
            "msg001.dat Time/Date is 07:05:09  3/7/1992  32");
  entry.stamp = {2027, 12, 31, 23, 59, 0};
  // The attributes print as one decimal sum: 32 for archive alone, 33 with read-only added.
  entry.attributes = platform::kAttrArchive | platform::kAttrReadOnly;
  EXPECT_EQ(q7ftool::StampLine("MSG2.DAT", entry),
            "MSG2.DAT Time/Date is 23:59:00  12/31/2027  33");
}

}  // namespace
