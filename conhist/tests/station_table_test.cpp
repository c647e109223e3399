#include "conhist/station_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace conhist {
namespace {

std::string ConnectLine(const std::string& call_field) {
  return "Sat Jun 30 21:49:08 2024 BBS " + call_field;
}

TEST(CallSignOfLineTest, TakesSixColumnsUpToTheSuffix) {
  struct Case {
    std::string line;
    std::string call_sign;
  };
  const Case cases[] = {
      {ConnectLine("QX9AB-3 via QK0QVX"), "QX9AB "},
      {ConnectLine("QX9AB"), "QX9AB "},
      {ConnectLine("QK0QVX"), "QK0QVX"},
      {ConnectLine("QK0QVXZ"), "QK0QVX"},
      {ConnectLine("Q1 rest"), "Q1    "},
      {ConnectLine("-3"), "      "},
      {ConnectLine(" QX9AB"), "      "},
      {"Sat Jun 30 21:49:08 2024 BBS", "      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CallSignOfLine(c.line), c.call_sign);
  }
  EXPECT_TRUE(IsStationCallSign("QX9AB "));
  EXPECT_FALSE(IsStationCallSign("      "));
  EXPECT_FALSE(IsStationCallSign("\tQX9A "));
}

std::vector<std::string> CallSigns(const StationTable& table) {
  std::vector<std::string> call_signs;
  for (int i = 0; i < table.record_count; ++i) call_signs.push_back(table.records[i].call_sign);
  return call_signs;
}

TEST(FindStationTest, InsertsInDescendingOrderBeforeTheEndRecord) {
  StationTable table;
  EXPECT_EQ(FindStation(table, "QM2XY "), 0u);
  EXPECT_EQ(FindStation(table, "QX9AB "), 0u);
  EXPECT_EQ(FindStation(table, "QA1   "), 2u);
  EXPECT_EQ(FindStation(table, "QM2   "), 2u);  // padding blanks sort below letters
  table.records[1].hour_counts[5] = 7;
  EXPECT_EQ(FindStation(table, "QM2XY "), 1u);
  EXPECT_EQ(CallSigns(table),
            (std::vector<std::string>{"QX9AB ", "QM2XY ", "QM2   ", "QA1   ", ""}));
  EXPECT_EQ(table.records[1].hour_counts[5], 7);  // found, not inserted again
}

TEST(FindStationTest, ReadBackEndRecordStaysLast) {
  // Read back from the file, the end record's call sign is " 0 0 0"; even a damaged one
  // that would sort above a station is never passed.
  for (const std::string end_call_sign : {" 0 0 0", "ZZZZZZ"}) {
    SCOPED_TRACE(end_call_sign);
    StationTable table;
    table.records[0].call_sign = end_call_sign;
    EXPECT_EQ(FindStation(table, "QX9AB "), 0u);
    EXPECT_EQ(CallSigns(table), (std::vector<std::string>{"QX9AB ", end_call_sign}));
  }
}

TEST(FindStationTest, FullTableTurnsANewStationAwayAndKeepsEveryRecord) {
  StationTable table;
  for (int i = 0; i < 99; ++i) {
    std::string call_sign = "QB" + std::to_string(100 + i) + " ";
    ASSERT_TRUE(FindStation(table, call_sign).has_value());
  }
  ASSERT_EQ(table.record_count, 100);
  const std::vector<std::string> before = CallSigns(table);
  EXPECT_FALSE(FindStation(table, "QZ1   ").has_value());
  EXPECT_FALSE(FindStation(table, "QA1   ").has_value());
  EXPECT_EQ(FindStation(table, "QB150 "), 48u);  // known stations are still found
  EXPECT_EQ(CallSigns(table), before);
}

TEST(FindStationTest, IndexGivesThePlacesOfTheTableSearch) {
  // Call signs that share most letters, met in a scrambled order until the table is
  // full, then met again: the indexed search must agree with the plain one at each step.
  StationTable plain;
  StationTable indexed;
  for (StationTable* table : {&plain, &indexed}) {
    table->records[0].call_sign = " 0 0 0";
    FindStation(*table, "Q9X9  ");
    FindStation(*table, "Q5X5  ");
  }
  StationIndex index(indexed);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 130; ++i) {
      const int n = (i * 37) % 130;
      std::string call_sign = "Q" + std::to_string(n % 10) + "X" + std::to_string(n / 10);
      call_sign.resize(kCallSignWidth, ' ');
      SCOPED_TRACE(call_sign);
      ASSERT_EQ(FindStation(indexed, index, call_sign), FindStation(plain, call_sign));
      ASSERT_EQ(CallSigns(indexed), CallSigns(plain));
    }
  }
  EXPECT_EQ(indexed.record_count, 100);
}

TEST(CountStationConnectTest, CountsOnlyWhatLiesInsideItsTable) {
  StationRecord record;
  CountStationConnect(record, 31, 23, 7);
  EXPECT_EQ(record.day_counts[30], 1);
  EXPECT_EQ(record.hour_counts[23], 1);
  EXPECT_EQ(record.weekday_counts[6], 1);

  // Day 0 (no number), hour 24 and weekday 0 (no name) are dropped one by one.
  StationRecord damaged;
  CountStationConnect(damaged, 0, 5, 0);
  CountStationConnect(damaged, 12, 24, 3);
  int sum = 0;
  for (int count : damaged.day_counts) sum += count;
  EXPECT_EQ(sum, 1);
  EXPECT_EQ(damaged.day_counts[11], 1);
  EXPECT_EQ(damaged.hour_counts[5], 1);
  EXPECT_EQ(damaged.weekday_counts[2], 1);

  std::int32_t full = std::numeric_limits<std::int32_t>::max();
  AddOne(full);
  EXPECT_EQ(full, std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace conhist
