/*
 * Checks an hour grid three ways: counting a day and hour into a cell, writing the cells as text,
 * and reading that text back. WrittenGrid and ReadGrid carry the text through a file in a scratch
 * directory, so the tests can compare strings and cells directly. The round trip chains the two,
 * feeding the text of one to the other.
 */
#include "common/hour_grid.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/file_writer.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace common {
namespace {

TEST(HourGridTest, CountsOnlyInsideTheGrid) {
  struct Case {
    int day, hour;
    bool counted;
  };
  const Case cases[] = {{0, 0, true},   {31, 23, true}, {15, 12, true}, {32, 0, false},
                        {-1, 0, false}, {0, 24, false}, {0, -1, false}, {99, 99, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.day) + "/" + std::to_string(c.hour));
    HourGrid grid;
    EXPECT_EQ(grid.Count(c.day, c.hour), c.counted);
    // The sum over the whole grid shows that a refused pair, such as 32/0 or 0/-1, changed no
    // other cell either.
    std::int64_t sum = 0;
    for (const auto& row : grid.cells) {
      for (auto cell : row) sum += cell;
    }
    EXPECT_EQ(sum, c.counted ? 1 : 0);
    // Indexing with a refused day or hour would itself run outside the array.
    if (c.counted) {
      EXPECT_EQ(grid.cells[c.day][c.hour], 1);
    }
  }
}

TEST(HourGridTest, FullCellStaysAtTheLargestCount) {
  HourGrid grid;
  // One below the limit: the first Count reaches it, the second must leave it there and still
  // return true.
  grid.cells[3][4] = std::numeric_limits<std::int32_t>::max() - 1;
  EXPECT_TRUE(grid.Count(3, 4));
  EXPECT_TRUE(grid.Count(3, 4));
  EXPECT_EQ(grid.cells[3][4], std::numeric_limits<std::int32_t>::max());
}

std::string WrittenGrid(const HourGrid& grid) {
  testkit::ScratchDir dir;
  {
    platform::FileWriter out = platform::FileWriter::CreateOrThrow((dir / "grid").string());
    WriteHourGrid(out, grid);
    // Closed before ReadFile opens the same path, so that the whole text is on disk.
    out.Close();
  }
  return testkit::ReadFile(dir / "grid");
}

HourGrid ReadGrid(const std::string& text) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "grid", text);
  platform::TextReader in = platform::TextReader::OpenOrThrow((dir / "grid").string());
  HourGrid grid;
  grid.cells[31][23] = 77;  // must be overwritten, also by a missing count
  ReadHourGrid(in, grid);
  return grid;
}

TEST(HourGridTest, WritesOneLineRowByRowAndReadsItBack) {
  HourGrid grid;
  grid.cells[0][1] = 5;
  grid.cells[1][0] = 1234567;
  grid.cells[31][23] = std::numeric_limits<std::int32_t>::max();
  grid.cells[2][2] = -3;  // only a damaged history holds one, but it survives the trip
  std::string text = WrittenGrid(grid);
  ASSERT_GE(text.size(), 2u);
  // Row 0 takes 24 cells of two characters, 48 in all; cells[1][0] follows with its seven digits
  // and a blank, 8 more.
  EXPECT_EQ(text.substr(0, 8 + 48),
            "0 5 " + std::string("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ") + "1234567 ");
  EXPECT_EQ(text.substr(text.size() - 13), "2147483647 \r\n");
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  EXPECT_EQ(ReadGrid(text).cells, grid.cells);

  EXPECT_EQ(WrittenGrid(HourGrid{}), [] {
    std::string zeros;
    for (int i = 0; i < kGridDays * kGridHours; ++i) zeros += "0 ";
    return zeros + "\r\n";
  }());
}

TEST(HourGridTest, ReadsLooseNumbersMissingOnesAsZero) {
  HourGrid grid = ReadGrid("  7\r\n\t8   9");
  EXPECT_EQ(grid.cells[0][0], 7);
  EXPECT_EQ(grid.cells[0][1], 8);
  EXPECT_EQ(grid.cells[0][2], 9);
  // ReadGrid set this cell to 77 beforehand, so the 0 comes from the read.
  EXPECT_EQ(grid.cells[31][23], 0);
}

TEST(HourGridTest, TextThatIsNoNumberIsError106) {
  try {
    ReadGrid("1 2 x3 4");
    FAIL() << "no error";
  } catch (const platform::RunTimeError& error) {
    EXPECT_EQ(error.number, platform::kInvalidNumber);
  }
}

}  // namespace
}  // namespace common
