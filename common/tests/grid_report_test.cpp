/*
 * Checks the printed hour-by-day report character by character. Each test fills an HourGrid, and
 * Report writes it to a scratch file, reads it back and splits it into lines. LineOfDay then finds
 * a day's row among them, so the line constants must agree with the layout that the empty-grid
 * test spells out in full.
 */
#include "common/grid_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_writer.h"
#include "testkit/testkit.h"

namespace common {
namespace {

std::vector<std::string> Report(const HourGrid& grid, std::string_view title = "TITLE") {
  testkit::ScratchDir dir;
  {
    platform::FileWriter out = platform::FileWriter::CreateOrThrow((dir / "report").string());
    GridReport(out, grid, title);
    // Closed before the file is read back, so that the whole report is there to compare.
    out.Close();
  }
  std::string text = testkit::ReadFile(dir / "report");
  // Checked on the raw text, since the tests themselves compare only the split lines.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  return testkit::DosLines(text);
}

const std::string kHeader =
    "    0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 ";
const std::string kDashes(79, '-');
// Where day rows stand among the report's lines.
constexpr size_t kFirstDayLine = 3;
constexpr size_t kSecondDayLine = 21;
constexpr size_t kOddTotalsLine = 37;
constexpr size_t kGrandTotalLine = 39;
size_t LineOfDay(int day) {
  return day <= 15 ? kFirstDayLine + day - 1 : kSecondDayLine + day - 16;
}

TEST(GridReportTest, LayoutOfAnEmptyGrid) {
  auto lines = Report(HourGrid{}, "TRAFFIC FWDING TIMES");
  const std::string zero_cells =
      " 0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 ";
  std::vector<std::string> expected = {"TRAFFIC FWDING TIMES", kHeader, kDashes};
  for (int day = 1; day <= 15; ++day) {
    expected.push_back((day < 10 ? " " : "") + std::to_string(day) + " " + zero_cells + "  0");
  }
  expected.insert(expected.end(), {"", kHeader, kDashes});
  for (int day = 16; day <= 31; ++day) {
    expected.push_back(std::to_string(day) + " " + zero_cells + "  0");
  }
  expected.push_back("       0     0     0     0     0     0     0     0     0     0     0     0");
  expected.push_back("    0     0     0     0     0     0     0     0     0     0     0     0   ");
  expected.push_back("Grand Total ... 0");
  expected.push_back(std::string(79, '='));
  EXPECT_EQ(lines, expected);
}

TEST(GridReportTest, WideCellsAndTotals) {
  HourGrid grid;
  grid.cells[5][3] = 99;
  // One more than two digits can show: the cell prints as ** but still adds 100 to the totals.
  grid.cells[5][4] = 100;
  grid.cells[0][7] = 5;  // no day number: only in the totals
  for (int hour = 0; hour < 12; ++hour) grid.cells[20][hour] = 100;
  grid.cells[20][12] = 34;  // row total 1234
  auto lines = Report(grid);
  ASSERT_EQ(lines.size(), 41u);

  const std::string& day5 = lines[LineOfDay(5)];
  EXPECT_EQ(day5.substr(0, 3 + 5 * 3), " 5  0  0  0 99 ** ");
  EXPECT_EQ(day5.substr(day5.size() - 3), "199");
  // 3 columns for the day, 24 cells of 3 and a total at least 3 wide make 78; the four-digit total
  // of day 20 makes 79.
  EXPECT_EQ(day5.size(), 78u);

  const std::string& day20 = lines[LineOfDay(20)];
  EXPECT_EQ(day20.substr(0, 3 + 13 * 3), "20 ** ** ** ** ** ** ** ** ** ** ** ** 34 ");
  EXPECT_EQ(day20.substr(day20.size() - 7), " 0 1234");
  EXPECT_EQ(day20.size(), 79u);

  // Column totals end where their hour's label ends; odd hours on the first line.
  const std::string& odd = lines[kOddTotalsLine];
  // Hour h ends at column 4 + 3h, counted from 0, so a three-digit total starts at 2 + 3h.
  const std::string& even = lines[kOddTotalsLine + 1];
  EXPECT_EQ(odd.substr(2 + 3 * 3, 3), "199");   // hour 3: 99 + 100
  EXPECT_EQ(even.substr(2 + 4 * 3, 3), "200");  // hour 4: 100 + 100
  EXPECT_EQ(odd.substr(2 + 7 * 3, 3), "105");   // hour 7: row 0 counted
  EXPECT_EQ(even.substr(2 + 12 * 3, 3), " 34");
  // Hour 3 belongs to the odd line, so its columns stay blank here.
  EXPECT_EQ(even.substr(2 + 3 * 3, 3), "   ");
  EXPECT_EQ(lines[kGrandTotalLine], "Grand Total ... 1438");  // 199 + 1234 + 5

  // Row 0 is printed nowhere, and every day once.
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].substr(0, 3), " 0 ") << i;
  }
  EXPECT_EQ(lines[LineOfDay(1)].substr(0, 3), " 1 ");
  EXPECT_EQ(lines[LineOfDay(15)].substr(0, 3), "15 ");
  EXPECT_EQ(lines[LineOfDay(15) + 1], "");
  EXPECT_EQ(lines[LineOfDay(16)].substr(0, 3), "16 ");
  EXPECT_EQ(lines[LineOfDay(31)].substr(0, 3), "31 ");
}

TEST(GridReportTest, TotalsBeyond32BitsAreShownWhole) {
  HourGrid grid;
  // The sum, 2 * 2147483647 = 4294967294, is too large for a signed 32-bit total.
  for (int hour = 0; hour < 2; ++hour) grid.cells[1][hour] = 2147483647;
  auto lines = Report(grid);
  EXPECT_EQ(lines[LineOfDay(1)].substr(lines[LineOfDay(1)].size() - 10), "4294967294");
  EXPECT_EQ(lines[kGrandTotalLine], "Grand Total ... 4294967294");
}

}  // namespace
}  // namespace common
