/*
 * Checks the day-by-hour event grids from two sides: how log lines become cell counts, and how a
 * filled grid becomes text. The counting tests write a log to a scratch directory, open it through
 * the fixture's reader and pass it to the counters with a Selection. The one-pass count is held
 * against a plain loop over the same lines, and the count in parts against the line-by-line one.
 * The layout tests need no log: they set cells by hand and compare columns, totals and captions.
 */
#include "kwb/grids.h"

#include <gtest/gtest.h>

#include "common/log_line.h"
#include "common/tests/hostile_log.h"
#include "log_fixture.h"
#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace kwb {
namespace {

using testing_log::LogLine;
using testing_log::Message;

class GridCountTest : public testing::Test {
 protected:
  platform::TextReader& LogOf(const std::vector<std::string>& lines) {
    testkit::WriteFile(dir_ / "msys.log", testkit::DosText(lines));
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and this
    // method returns a reference. A failed open is reported and the test runs on.
    EXPECT_TRUE(log_.Open((dir_ / "msys.log").string()));
    return log_;
  }

  // Declared before the reader and so destroyed after it.
  testkit::ScratchDir dir_;
  platform::TextReader log_;
};

TEST_F(GridCountTest, CountsEligibleEventLinesByDayAndHour) {
  auto& log = LogOf({
      LogLine("Jan", 5, 10, Message("MSGFWD", "QT0Q", "B$")),
      LogLine("Feb", 5, 10, Message("MSGFWD", "QT0Q", "P")),
      LogLine("Feb", 5, 10, Message("MSGFWD", "QT0Q", "T", "(REJ)")),
      LogLine("Feb", 6, 23, Message("MSGFWD", "QT0Q", "X")),
      // The keyword stands in column 26 but occurs earlier as well.
      "MSGFWD  5 10:00:00 2026 MSGFWD QT0Q 1 P QTC",
      // The keyword stands elsewhere.
      LogLine("Feb", 5, 10, Message("MSGIN", "MSGFWD", "P")),
      // Day field not a number: row 0; day 32 and hour 24 have no cell.
      "Sun Feb xx 11:00:00 2026 " + Message("MSGFWD", "QT0Q", "P"),
      LogLine("Feb", 32, 11, Message("MSGFWD", "QT0Q", "P")),
      LogLine("Feb", 7, 24, Message("MSGFWD", "QT0Q", "P")),
  });
  Selection selection;
  // With nothing restricted four of the nine lines count: two at day 5 hour 10, one at day 6 hour
  // 23 and one in row 0. The rejected T line is among those left out.
  common::HourGrid grid = CountEvent(log, selection, "MSGFWD");
  EXPECT_EQ(grid.cells[5][10], 2);  // January and February fold onto one month
  EXPECT_EQ(grid.cells[6][23], 1);
  EXPECT_EQ(grid.cells[0][11], 1);
  int total = 0;
  for (const auto& row : grid.cells) {
    for (int cell : row) total += cell;
  }
  EXPECT_EQ(total, 4);

  selection.bull_on = false;
  selection.begin_date = selection.end_date = "Feb 05";
  // The date texts and the day numbers are set in separate steps and must agree: February 5 is day
  // 31 + 5 = 36.
  FillSelectedDays(selection, 36, 36);
  grid = CountEvent(log, selection, "MSGFWD");
  EXPECT_EQ(grid.cells[5][10], 1);  // only the private one of February 5
  EXPECT_EQ(grid.cells[6][23], 0);
  EXPECT_EQ(grid.cells[0][11], 0);  // its date does not convert, so it is out of range
}

TEST_F(GridCountTest, OnePassGivesWhatEachCountGives) {
  std::vector<std::string> lines;
  const char* types[] = {"B$", "T", "P", "X", "P$"};
  const char* keywords[] = {"MSGIN", "MSGFWD", "MSGREAD", "MSGKILL", "BBS", "BYE", "MSGINX"};
  for (int i = 0; i < 400; ++i) {
    std::string event = Message(keywords[i % 7], "QT" + std::to_string(i % 13), types[i % 5],
                                i % 11 == 0 ? "(REJ)" : "");
    lines.push_back(LogLine(i % 3 ? "Dec" : "Jan", 1 + i % 31, i % 24, event));
  }
  // Stamps with the keywords' first letters, damaged stamps and fields, short lines.
  const char* stamps[] = {"Mon Mar  3 10:15:07 2026 ", "Sun May 03 1x:15:07 2026 ",
                          "Sun Mar -3 -1:15:07 2026 ", "MSGIN  3 10:15:07 2026   ",
                          "BBS Dec 3x 10:15:07 2026 ", "Sun Dec  3  7:15:07 2026 "};
  const char* events[] = {"MSGIN QX1 1 P",  "BBS QX1",         "BYE QX1", "MSGKILL QX1 1 B$",
                          "MSGFWD QX1 1 T", "MSGREAD QX1 1 P", "BB",      "MSG",
                          "MSGIN"};
  // Six stamps times nine events give 54 more lines. Each stamp is 25 characters long, so the
  // event begins in column 26 even behind a damaged one.
  for (const char* stamp : stamps) {
    for (const char* event : events) lines.push_back(std::string(stamp) + event);
  }
  lines.push_back("short line");
  lines.push_back("");
  auto& log = LogOf(lines);
  Selection everything;
  Selection restricted;
  restricted.sp_on = false;
  restricted.begin_date = "Dec 20";
  restricted.end_date = "Jan 10";
  // Days are numbered as in a leap year: December 20 is 335 + 20 = 355. The first day is greater
  // than the last, so the range runs over the year's end.
  FillSelectedDays(restricted, 355, 10);
  for (const Selection& selection : {everything, restricted}) {
    AllGrids all = CountAllEvents(log, selection);
    for (size_t i = 0; i < kEventGrids.size(); ++i) {
      // Each grid by the plain rules: the keyword's event, eligible, day and hour fields.
      common::HourGrid single;
      for (const std::string& line : lines) {
        if (common::IsEvent(line, kEventGrids[i].keyword) && IsEligible(selection, line))
          single.Count(common::DayOfLine(line), common::HourOfLine(line));
      }
      EXPECT_EQ(all[i].cells, single.cells) << kEventGrids[i].keyword;
    }
  }
}

TEST_F(GridCountTest, CountInPartsGivesTheGridsOfTheLineByLineCount) {
  const std::string log = hostile_log::MixedLog(1500, 4);
  Selection everything;
  Selection restricted;
  restricted.bull_on = false;
  restricted.begin_date = "Jun 05";
  restricted.end_date = "Jan 10";
  FillSelectedDays(restricted, 157, 10);
  testkit::WriteFile(dir_ / "whole.log", log);
  // Stays on the plain log while log_ is reopened for each text, so that the two counts can be
  // compared.
  platform::TextReader whole = platform::TextReader::OpenOrThrow((dir_ / "whole.log").string());
  // kwb counts a last line without line end as it stands, in parts as line by line.
  for (const std::string& text : {log, log + "Sun Jun 30 23:59:30 1991 BBS QM2XY"}) {
    testkit::WriteFile(dir_ / "msys.log", text);
    ASSERT_TRUE(log_.Open((dir_ / "msys.log").string()));
    for (const Selection& selection : {everything, restricted}) {
      common::ScanPlan line_by_line = kLogAsItStands;
      line_by_line.line_by_line = true;
      AllGrids expected = CountAllEvents(log_, selection, line_by_line);
      const std::int32_t unfinished = text.size() > log.size() ? 1 : 0;
      // The added line is a connect of June 30, hour 23. Both selections let it in, as June 5 to
      // January 10 covers it and the bulletin switch does not touch it, so grid 4 gains exactly 1.
      EXPECT_EQ(expected[4].cells[30][23],
                CountAllEvents(whole, selection, line_by_line)[4].cells[30][23] + unfinished);
      for (common::ScanPlan plan : hostile_log::Plans()) {
        // Overwritten with kwb's own setting, or the added last line could make the grids differ
        // for a reason other than the division into parts.
        plan.unfinished = kLogAsItStands.unfinished;
        AllGrids grids = CountAllEvents(log_, selection, plan);
        for (size_t i = 0; i < kEventGrids.size(); ++i) {
          EXPECT_EQ(grids[i].cells, expected[i].cells) << kEventGrids[i].keyword;
        }
      }
    }
  }
}

TEST(GridLayoutTest, CellsTotalsAndRuleStandInTheirColumns) {
  common::HourGrid grid;
  // Day 3 sums to 99 + 100 + 5 = 204. The 100 is too wide for a two-digit cell and shows as **,
  // yet enters the totals in full.
  grid.cells[3][0] = 99;
  grid.cells[3][1] = 100;
  grid.cells[3][23] = 5;
  grid.cells[20][1] = 7;
  grid.cells[0][2] = 4;  // counted in no day row, but in its column's total

  std::string header = HourHeader();
  // Three columns for the day and three for each of 24 hours: 3 + 72 = 75.
  EXPECT_EQ(header.size(), 75u);
  EXPECT_EQ(header.substr(0, 9), "    0  1 ");
  EXPECT_EQ(header.substr(72), "23 ");

  std::string day_three = " 3 99 ** ";
  for (int hour = 2; hour < 23; ++hour) day_three += " 0 ";
  EXPECT_EQ(DayRow(grid, 3), day_three + " 5 204");
  EXPECT_EQ(DayRow(grid, 1).substr(DayRow(grid, 1).size() - 6), " 0   0");

  auto totals = ColumnTotalLines(grid);
  // Each total ends in the last column of its hour's label (hour h: columns 4+3h, 5+3h).
  EXPECT_EQ(totals[0].substr(0, 8), "     107");  // hour 1: 100 + 7
  EXPECT_EQ(totals[1].substr(0, 11), "   99     4");
  EXPECT_EQ(totals[0].size(), 74u);
  EXPECT_EQ(totals[1].size(), 74u);
  // 99 + 100 + 5 + 7 + 4 = 215, so the 4 of row 0 is in it.
  EXPECT_EQ(GrandTotalLine(grid, "BBS"), "Grand Total BBS... 215");
}

TEST(GridLayoutTest, TotalsBeyondSixteenBitsShowAsCounted) {
  common::HourGrid grid;
  // The sum of 80000 is above 65535, so a 16-bit total would wrap.
  grid.cells[1][0] = 40000;
  grid.cells[1][1] = 40000;
  EXPECT_EQ(DayRow(grid, 1).substr(DayRow(grid, 1).size() - 6), " 80000");
  EXPECT_EQ(GrandTotalLine(grid, "MSGIN"), "Grand Total MSGIN... 80000");
}

TEST(GridLayoutTest, ReportGridNamesTheRangeAndEndsWithAFormFeed) {
  common::HourGrid grid;
  Selection selection;
  std::vector<std::string> lines = ReportGridLines(grid, kEventGrids[4], selection);
  // Four heading lines, the days at indexes 4 to 34, and four closing lines that end with the rule
  // and its form feed.
  ASSERT_EQ(lines.size(), 4u + 31u + 4u);
  EXPECT_EQ(lines[0], "Connects to this system - day/hour -");
  EXPECT_EQ(lines[1], "Entire Log File Processed");
  EXPECT_EQ(lines[3], std::string(79, '-'));
  EXPECT_EQ(lines[4].substr(0, 6), " 1  0 ");
  EXPECT_EQ(lines[34].substr(0, 3), "31 ");
  EXPECT_EQ(lines[37], "Grand Total BBS... 0");
  EXPECT_EQ(lines[38], std::string(79, '=') + "\f");
  selection.begin_date = "Dec 30";
  selection.end_date = "Jan 02";
  EXPECT_EQ(ReportGridLines(grid, kEventGrids[0], selection)[1], "From Dec 30 To Jan 02");
}

}  // namespace
}  // namespace kwb
