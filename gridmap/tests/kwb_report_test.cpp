// The reader of kwb.dat against the report that kwb itself writes.
#include "gridmap/kwb_report.h"

#include <gtest/gtest.h>

#include <string>

#include "kwb/grids.h"
#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace gridmap {
namespace {

using Cells = std::array<std::array<Count, kHours>, kDays>;

// A complete report of six grids as kwb writes it, every grid the same.
std::string ReportText(const common::HourGrid& grid) {
  kwb::Selection whole_log;
  std::vector<std::string> lines;
  for (const kwb::EventGrid& event : kwb::kEventGrids) {
    for (std::string& line : kwb::ReportGridLines(grid, event, whole_log)) lines.push_back(line);
  }
  return testkit::DosText(lines);
}

class KwbReportTest : public ::testing::Test {
 protected:
  KwbReport Read(const std::string& text) {
    testkit::WriteFile(dir_ / "kwb.dat", text);
    platform::TextReader in = platform::TextReader::OpenOrThrow((dir_ / "kwb.dat").string());
    return ReadKwbReport(in);
  }

  std::string ReasonOf(const std::string& text) {
    try {
      Read(text);
    } catch (const BadInput& bad) {
      return bad.reason;
    }
    return "<read without complaint>";
  }

  testkit::ScratchDir dir_;
};

TEST_F(KwbReportTest, ReadsEveryGridWithItsTotals) {
  common::HourGrid grid;
  grid.cells[1][0] = 7;
  grid.cells[14][9] = 99;
  grid.cells[31][23] = 42;
  grid.cells[0][5] = 3;  // a line without a day number: only in the hour's total
  KwbReport report = Read(ReportText(grid));

  ASSERT_EQ(report.grids.size(), 6u);
  EXPECT_EQ(report.range, "Entire Log File Processed");
  EXPECT_EQ(report.grids[0].title, "Messages in to System -day/hour-");
  EXPECT_EQ(report.grids[5].title, "Disconnects from this system -day/hour-");
  const Grid& read = report.grids[4];
  for (int day = 1; day < kDays; ++day) {
    for (int hour = 0; hour < kHours; ++hour) {
      ASSERT_EQ(read.cells[day][hour], grid.cells[day][hour]) << day << "/" << hour;
    }
  }
  EXPECT_EQ(read.row_totals[14], 99);
  EXPECT_EQ(read.column_totals[5], 3);
  EXPECT_EQ(read.grand_total, 7 + 99 + 42 + 3);
  EXPECT_EQ(CountsWithoutDay(read), 3);
}

TEST_F(KwbReportTest, AFullCellIsSettledByItsRowTotalWhenItIsTheOnlyOne) {
  common::HourGrid grid;
  grid.cells[3][8] = 250;  // alone in its row: the row total gives it
  grid.cells[3][9] = 4;
  grid.cells[9][1] = 120;  // two in one row: only their sum is known
  grid.cells[9][2] = 130;
  const Grid read = Read(ReportText(grid)).grids[0];
  EXPECT_EQ(read.cells[3][8], 250);
  EXPECT_FALSE(read.at_least[3][8]);
  EXPECT_TRUE(read.at_least[9][1]);
  EXPECT_TRUE(read.at_least[9][2]);
  EXPECT_EQ(read.cells[9][1], 100);
  EXPECT_EQ(read.row_totals[9], 250);
  EXPECT_EQ(read.grand_total, 504);
}

TEST_F(KwbReportTest, RefusesAReportThatIsCutOrDoesNotAddUp) {
  common::HourGrid grid;
  grid.cells[2][3] = 5;
  const std::string good = ReportText(grid);
  std::vector<std::string> lines = testkit::DosLines(good);

  // Cut in the middle of the last grid.
  std::vector<std::string> cut(lines.begin(), lines.end() - 5);
  EXPECT_NE(ReasonOf(testkit::DosText(cut)).find("cut short"), std::string::npos);
  // Day 2's row total changed from 5 to 6.
  std::vector<std::string> wrong_row = lines;
  wrong_row[5].replace(wrong_row[5].size() - 3, 3, "  6");
  EXPECT_NE(ReasonOf(testkit::DosText(wrong_row)).find("row total of day 2"), std::string::npos);
  // A cell that is not a count.
  std::vector<std::string> letter = lines;
  letter[5][4] = 'x';
  EXPECT_NE(ReasonOf(testkit::DosText(letter)).find("no count for hour 0 of day 2"),
            std::string::npos);
  // The grand total of the first grid changed.
  std::vector<std::string> grand = lines;
  grand[37] = "Grand Total MSGIN... 9";
  EXPECT_NE(ReasonOf(testkit::DosText(grand)).find("grand total does not add up"),
            std::string::npos);
}

}  // namespace
}  // namespace gridmap
