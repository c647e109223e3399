/*
 * Checks three report functions against hand-worked results: the ranking of a day's hours by
 * connects, the line of weekday totals, and a station's two-line entry. The ranking cases run
 * through one parameterized test, which builds a full day of counts from a few pairs and reduces
 * the ranking to a plain list of hours. The totals test fills a table through FindStation, while
 * the station test writes to a scratch file and compares the lines read back.
 */
#include "conhist/reports.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/file_writer.h"
#include "testkit/testkit.h"

namespace conhist {
namespace {

// Hours that a case does not name stay at zero. The key is used as an index unchecked, so it must
// lie from 0 to kDayHours - 1.
std::array<std::int32_t, kDayHours> HourCounts(const std::map<int, std::int32_t>& counts) {
  std::array<std::int32_t, kDayHours> hours{};
  for (const auto& [hour, count] : counts) hours[hour] = count;
  return hours;
}

// Drops the empty places so that a case lists just the hours it expects. Because that would hide a
// gap, an hour found after an empty place is reported here.
std::vector<int> RankedHours(const HourRanking& ranking) {
  std::vector<int> hours;
  bool empty_seen = false;
  for (const auto& place : ranking.hours) {
    if (!place) {
      empty_seen = true;
    } else {
      // EXPECT, not ASSERT: gtest's fatal assertions return without a value and do not compile in
      // a function that returns one.
      EXPECT_FALSE(empty_seen) << "an hour after an empty place";
      hours.push_back(*place);
    }
  }
  return hours;
}

struct RankingCase {
  const char* name;
  std::map<int, std::int32_t> counts;
  std::vector<int> ranked;
};

// Named, so that gtest does not print the case's bytes, padding included.
void PrintTo(const RankingCase& c, std::ostream* os) {
  *os << c.name;
}

class RankHoursTest : public ::testing::TestWithParam<RankingCase> {};

TEST_P(RankHoursTest, BusiestHoursFirstEarlierHourOnTies) {
  // Comparing whole vectors also checks the length, so an hour too many or too few fails as well
  // as a wrong order.
  EXPECT_EQ(RankedHours(RankHours(HourCounts(GetParam().counts))), GetParam().ranked);
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits. In TiesInHourOrder, hours 2, 9 and 20 share four connects and keep hour order, while
// hour 0, with one connect, comes last.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankHoursTest,
    ::testing::Values(RankingCase{"NoConnects", {}, {}},
                      RankingCase{"ThreeHours", {{3, 1}, {17, 5}, {22, 2}}, {17, 22, 3}},
                      RankingCase{
                          "TiesInHourOrder", {{20, 4}, {2, 4}, {9, 4}, {0, 1}}, {2, 9, 20, 0}},
                      RankingCase{"NegativeCountsNeverRanked", {{4, -3}, {6, 1}}, {6}},
                      // Eleven hours with connects: the tenth place goes to hour 10, not to hour
                      // 12, which has as many connects but comes later.
                      RankingCase{"TenOfEleven",
                                  {{0, 9},
                                   {1, 9},
                                   {2, 8},
                                   {3, 8},
                                   {5, 7},
                                   {6, 7},
                                   {7, 6},
                                   {8, 6},
                                   {9, 5},
                                   {10, 3},
                                   {12, 3}},
                                  {0, 1, 2, 3, 5, 6, 7, 8, 9, 10}},
                      RankingCase{"AllHoursBusy",
                                  {{0, 1},   {1, 2},   {2, 3},   {3, 4},   {4, 5},   {5, 6},
                                   {6, 7},   {7, 8},   {8, 9},   {9, 10},  {10, 11}, {11, 12},
                                   {12, 13}, {13, 14}, {14, 15}, {15, 16}, {16, 17}, {17, 18},
                                   {18, 19}, {19, 20}, {20, 21}, {21, 22}, {22, 23}, {23, 24}},
                                  {23, 22, 21, 20, 19, 18, 17, 16, 15, 14}}),
    [](const ::testing::TestParamInfo<RankingCase>& param) { return param.param.name; });

TEST(WeekdayTotalsLineTest, SumsEveryRecordInUseUnderTheHeading) {
  StationTable table;
  // FindStation inserts in descending order, so QX9AB becomes record 0 and QA1 record 1; the
  // counts below rely on these places.
  FindStation(table, "QX9AB ");
  FindStation(table, "QA1   ");
  table.records[0].weekday_counts = {1, 2, 3, 4, 5, 6, 7};
  // The first column adds up to 1 + 10 = 11 and the last to 7 + 99999 = 100006, a six-digit total
  // that tests the column's width.
  table.records[1].weekday_counts = {10, 0, 0, 0, 0, 0, 99999};
  table.records[5].weekday_counts = {500, 0, 0, 0, 0, 0, 0};  // beyond the count: not summed
  EXPECT_EQ(WeekdayTotalsLine(table),
            "               11     2      3       4          5       6     100006");
}

TEST(WriteStationTest, WeekdayCountsAndRankedHours) {
  StationRecord record;
  record.call_sign = "QX9AB ";
  record.weekday_counts = {1, 0, 12, 0, 0, 3, 145};
  // Hours 7 and 13 tie at two connects behind hour 21 with nine, so the expected order is 21, 7,
  // 13, and the seven places left print as "**".
  record.hour_counts[7] = 2;
  record.hour_counts[21] = 9;
  record.hour_counts[13] = 2;
  testkit::ScratchDir dir;
  const std::string path = (dir / "out").string();
  platform::FileWriter out = platform::FileWriter::CreateOrThrow(path);
  WriteStation(out, record);
  // Closed before the file is read back, so that the comparison sees the finished file.
  out.Close();
  EXPECT_EQ(testkit::DosLines(testkit::ReadFile(path)),
            (std::vector<std::string>{
                "QX9AB  -- (S)-1 (M)-0 (T)-12 (W)-0 (T)-0 (F)-3 (S)-145 \\",
                "Likely Hours to connect .....   21  7  13  **  **  **  **  **  **  **  ", ""}));
}

}  // namespace
}  // namespace conhist
