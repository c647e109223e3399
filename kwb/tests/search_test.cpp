/*
 * Checks how a log line is shortened to at most 80 characters and which lines the station search
 * and the text search list. The lines come from the LogLine and Message helpers, which put the
 * event at column 26, where the code under test expects the keyword. Both searches also take a
 * Selection, whose kind switches and date range can turn down a line that matches otherwise. Its
 * default state has no date range and lets bulletins, traffic, personal and other lines through.
 */
#include "kwb/search.h"

#include <gtest/gtest.h>

#include "log_fixture.h"

namespace kwb {
namespace {

using testing_log::LogLine;
using testing_log::Message;

// Brings a line to an exact length so that the tests can sit right at the limit of 80; a line that
// is longer already would be cut.
std::string Padded(std::string line, size_t length, char fill = 'x') {
  line.resize(length, fill);
  return line;
}

TEST(AbbreviateLineTest, KeepsLinesBelowEightyCharacters) {
  std::string line = Padded(LogLine("Dec", 20, 2, "MSGIN QK0QVX  12334 B$ "), 79);
  EXPECT_EQ(AbbreviateLine(line), line);
}

// Dec 20 is day 355 of the leap-year table (335 days up to the end of November, plus 20). The x
// expected at the end of each start comes from the padding and shows that the text after the event
// is kept.
TEST(AbbreviateLineTest, ShortensLongLinesToDayTimeLetterAndFields) {
  struct Case {
    std::string event;
    std::string expected_start;
  };
  // A refused message gets R although its keyword is MSGIN, and a keyword without a letter of its
  // own, such as LINKFAIL, leaves a blank in that place so that the fields stay aligned.
  const Case cases[] = {
      {"MSGIN QK0QVX  12334   B$ ", "355 02:15I QK0QVX 12334 B$ x"},
      {"MSGFWD QX1AB 12 P ", "355 02:15F QX1AB 12 P x"},
      {"MSGREAD QX1AB 12 P ", "355 02:15D QX1AB 12 P x"},
      {"MSGKILL QX1AB 12 P ", "355 02:15K QX1AB 12 P x"},
      {"BBS QX1AB ", "355 02:15C QX1AB x"},
      {"BYE QX1AB ", "355 02:15B QX1AB x"},
      {"MSGIN QX1AB 12 B$ (REJ) ", "355 02:15R QX1AB 12 B$ (REJ) x"},
      {"LINKFAIL QX1AB ", "355 02:15  QX1AB x"},
  };
  for (const Case& c : cases) {
    std::string line = Padded(LogLine("Dec", 20, 2, c.event), 80);
    std::string abbreviated = AbbreviateLine(line);
    EXPECT_EQ(abbreviated.substr(0, c.expected_start.size()), c.expected_start) << c.event;
  }
}

TEST(AbbreviateLineTest, CollapsesBlanksOfTheCutRestAndStaysWithinEighty) {
  // Rest after the keyword: "A" then 100 blanks then "B" ... the cut at 80 comes first.
  std::string line = LogLine("Jan", 2, 23, "MSGIN A" + std::string(100, ' ') + "B");
  // The B stands 101 characters after the A, past the cut, so the blanks before it shrink to the
  // single one at the end.
  EXPECT_EQ(AbbreviateLine(line), "2 23:15I A ");
  std::string wide = LogLine("Jan", 2, 23, "MSGIN " + std::string(200, 'w'));
  std::string abbreviated = AbbreviateLine(wide);
  // The prefix "2 23:15I " takes 9 characters, which leaves room for 71 of the 200 letters.
  EXPECT_EQ(abbreviated.size(), 80u);
  EXPECT_EQ(abbreviated.substr(0, 11), "2 23:15I ww");
}

TEST(StationMatchesTest, FindsTheCallRightAfterTheKeyword) {
  Selection selection;
  struct Case {
    std::string line;
    const char* keyword;
    bool listed;
  };
  // The checks below the loop pick entries 0 and 8 by index, so new cases belong at the end.
  const Case cases[] = {
      {LogLine("Dec", 3, 9, Message("MSGIN", "QX1AB", "P")), "MSGIN", true},
      {LogLine("Dec", 3, 9, Message("MSGIN", "QX1ABC", "P")), "MSGIN", true},  // longer call
      {LogLine("Dec", 3, 9, Message("MSGIN", "QX1", "P")), "MSGIN", false},
      {LogLine("Dec", 3, 9, Message("MSGIN", "QX2AB", "P", "QX1AB")), "MSGIN", false},
      {LogLine("Dec", 3, 9, Message("MSGIN", "QX1AB", "P", "(REJ)")), "MSGIN", false},
      {LogLine("Dec", 3, 9, Message("MSGFWD", "QX1AB", "P")), "MSGIN", false},
      {LogLine("Dec", 3, 9, Message("MSGFWD", "QX1AB", "P")), "MSGFWD", true},
      {LogLine("Dec", 3, 9, Message("MSGKILL", "QX1AB", "P")), "MSGKILL", true},
      {LogLine("Dec", 3, 9, "BBS QX1AB-3"), "BBS", true},
      {LogLine("Dec", 3, 9, "BYE QX1AB"), "BYE", true},
      {LogLine("Dec", 3, 9, "BYE"), "BYE", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StationMatches(selection, c.line, c.keyword, "QX1AB"), c.listed) << c.line;
  }
  // Every call begins with an empty text, so without this rule an empty call would list each line
  // with the keyword.
  EXPECT_FALSE(StationMatches(selection, cases[0].line, "MSGIN", ""));
  selection.sp_on = false;
  EXPECT_FALSE(StationMatches(selection, cases[0].line, "MSGIN", "QX1AB"));
  EXPECT_TRUE(StationMatches(selection, cases[8].line, "BBS", "QX1AB"));  // kind X
}

TEST(StringMatchesTest, NeedsEveryTextInTheCapitalForm) {
  Selection selection;
  std::string line = LogLine("Dec", 3, 9, Message("MSGFWD", "QT0Q", "B$", "Weekly net"));
  EXPECT_TRUE(StringMatches(selection, line, {"MSGFWD", "QT0Q", "$"}));
  EXPECT_TRUE(StringMatches(selection, line, {"WEEKLY NET", "", ""}));
  EXPECT_FALSE(StringMatches(selection, line, {"MSGFWD", "QT0Q", "P$"}));
  // Empty texts set no condition, yet an empty line is not listed even then.
  EXPECT_TRUE(StringMatches(selection, "anything", {"", "", ""}));
  EXPECT_FALSE(StringMatches(selection, "", {"", "", ""}));
  // The range needs both the dates and the day flags. Dec 04 is day 339 and the line's Dec 3 is
  // day 338, so the date turns down a line whose texts match.
  selection.begin_date = selection.end_date = "Dec 04";
  FillSelectedDays(selection, 339, 339);
  EXPECT_FALSE(StringMatches(selection, line, {"MSGFWD", "", ""}));
}

}  // namespace
}  // namespace kwb
