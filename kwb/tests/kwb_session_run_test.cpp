// Whole sessions of kwb, every key and line scripted on standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "testkit/testkit.h"

namespace kwb {
namespace {

using testing_log::LogLine;
using testing_log::Message;

// The keys of the banner and credits pauses and the log path.
std::string Start(const std::string& path = "msys.log") {
  // The path is relative to the scratch directory that the sessions run in.
  return "  " + path + "\n";
}
const std::string kExit = "7\n";

// Overlapping finds count too, since the search goes on one character after each find: "aa" is in
// "aaa" twice.
size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// The text between the first `from` (after it) and the next `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  size_t begin = text.find(from);
  // A missing mark comes back as readable text, so the comparison in the test fails and names the
  // mark.
  if (begin == std::string::npos)
    return "<no " + from + ">";
  begin += from.size();
  size_t end = text.find(to, begin);
  if (end == std::string::npos)
    return "<no " + to + ">";
  return text.substr(begin, end - begin);
}

std::vector<std::string> Lines(const std::string& text) {
  return testkit::DosLines(text);
}

// Runs the program once per Session call, with the log written beforehand and the keys fed in as
// one string. An exit code of 0 does not show that a script got to its end, because kwb also ends
// with 0 when its input runs out; the output or the files have to be checked as well. Files stay
// in the scratch directory between two sessions of one test.
class KwbSessionTest : public testing::Test {
 protected:
  void WriteLog(const std::vector<std::string>& lines) {
    testkit::WriteFile(dir_ / "msys.log", testkit::DosText(lines));
  }

  testkit::RunResult Session(const std::string& keys) {
    testkit::RunSpec run_spec;
    run_spec.program = "kwb";
    run_spec.cwd = dir_.path();
    run_spec.input = keys;
    run_spec.env = {{"DOS_ROOT", dir_.path().string()}};
    run_spec.env["LC_ALL"] = "C.UTF-8";  // the banner's shades are checked in their UTF-8 form
    run_spec.timeout_seconds = 30;
    testkit::RunResult result = Session(run_spec);
    return result;
  }

  // Takes a complete spec, for a test that needs an environment of its own. The locale and time
  // limit set above are not in it unless the caller adds them.
  static testkit::RunResult Session(const testkit::RunSpec& run_spec) {
    return testkit::Run(run_spec);
  }

  testkit::ScratchDir dir_;
};

// ---------------------------------------------------------------------------------------
// The complete report.

struct ReportCase {
  const char* name;
  const char* settings;  // main-menu keys before the report
  const char* golden;
};

class CompleteReportTest : public KwbSessionTest, public testing::WithParamInterface<ReportCase> {};

// The case's settings must leave the session at the main menu, because the report keys follow at
// once: 2 for the report menu, 7 for the complete report, a space for the pause.
TEST_P(CompleteReportTest, MatchesTheGoldenReport) {
  testkit::WriteFile(dir_ / "msys.log",
                     testkit::ReadFile(testkit::SourcePath("kwb/tests/data/sample_yearend.log")));
  // With an older report in place, the comparison also shows that the new one replaces it and is
  // not appended.
  testkit::WriteFile(dir_ / "kwb.dat", "an old report\r\n");
  auto result = Session(Start() + GetParam().settings + "2\n7\n " + kExit);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(
      result.out.find("KWB output can now be found in KWB.DAT file.\n Press Space to continue..."),
      std::string::npos);
  std::string golden =
      testkit::ReadFile(testkit::SourcePath(std::string("kwb/tests/data/") + GetParam().golden));
  EXPECT_EQ(testkit::ReadFile(dir_ / "kwb.dat"), golden);
}

TEST_F(KwbSessionTest, ALastLineWithoutLineEndCountsInEveryFunction) {
  // A connect of 23:59 that has no line end: kwb shows the log as it stands, so the
  // report, the screen grid, the overview and the search all count it, once.
  const std::string log =
      testkit::ReadFile(testkit::SourcePath("kwb/tests/data/sample_yearend.log"));
  const std::string late = "Tue Dec 31 23:59:00 1991 BBS QZ9ZZ";
  testkit::WriteFile(dir_ / "msys.log", log + late);
  // Four functions in one session: the complete report, the screen grid of connects with its two
  // pauses, the overview, and the connect search for the added call. Each part has to end back at
  // the main menu, the search by way of 11.
  auto result = Session(Start() + "2\n7\n " + "2\n5\n  " + "6\n " + "1\n5\nqz9zz\n 11\n" + kExit);
  EXPECT_EQ(result.exit_code, 0);
  const std::string report = testkit::ReadFile(dir_ / "kwb.dat");
  const std::string golden =
      testkit::ReadFile(testkit::SourcePath("kwb/tests/data/complete_whole_log.dat"));
  // The expected total is the golden report's plus the added line. Were the mark missing there,
  // stoi would throw on the text that Between gives back.
  const int connects = std::stoi(Between(golden, "Grand Total BBS... ", "\r\n")) + 1;
  EXPECT_EQ(Between(report, "Grand Total BBS... ", "\r\n"), std::to_string(connects));
  EXPECT_EQ(Between(result.out, "Grand Total BBS... ", "\n"), std::to_string(connects));
  EXPECT_EQ(Between(result.out, "Number of Connects ", "\n"), std::to_string(connects));
  EXPECT_EQ(Between(result.out, "What CALLSIGN are you looking for?\n", " Press Space"),
            late + "\n");
}

// Choice 4 asks for two dates, typed here in mixed case, and choice 5 flips a switch and goes back
// on q. Dec 31 to jan 02 ends on an earlier day of the year than it starts, so it runs over the
// year's end.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CompleteReportTest,
    testing::Values(ReportCase{"WholeLog", "", "complete_whole_log.dat"},
                    ReportCase{"Range", "4\ndec 30\nDEC 31\n", "complete_dec30_dec31.dat"},
                    ReportCase{"OverYearsEnd", "4\nDec 31\njan 02\n", "complete_dec31_jan02.dat"},
                    ReportCase{"BullSwitchOff", "5\nb\nq\n", "complete_bull_off.dat"}),
    [](const testing::TestParamInfo<ReportCase>& report_case) { return report_case.param.name; });

// Days 16 and 17 stand on either side of the first pause, so a connect on each shows that no row
// is lost or doubled there. The two spaces answer the grid's two pauses.
TEST_F(KwbSessionTest, ScreenGridPausesAfterDaySixteenThenReturnsToTheMainMenu) {
  WriteLog({LogLine("Jan", 16, 10, "BBS QX1AB"), LogLine("Feb", 17, 23, "BBS QX1AB")});
  auto result = Session(Start() + "2\n5\n  " + kExit);
  EXPECT_EQ(result.exit_code, 0);
  std::string grid = Between(result.out, "Connects to this system - day/hour -\n", "Grand Total");
  std::vector<std::string> lines = Lines(grid);
  // Hour header and rule, days 1 to 16, the pause, days 17 to 31, the header again and two total
  // lines: 37 in all. Day 16 is at index 2 + 15 = 17, and hour h begins at offset 3 + 3h, so hour
  // 10 at 33.
  ASSERT_EQ(lines.size(), 2u + 16 + 1 + 15 + 1 + 2);
  EXPECT_EQ(lines[17].substr(33, 3), " 1 ");  // day 16, hour 10
  EXPECT_EQ(lines[18], " Press Space to continue...");
  EXPECT_EQ(lines[19].substr(0, 3), "17 ");
  EXPECT_EQ(lines[19].substr(72), " 1   1");
  EXPECT_EQ(lines[34], lines[0]);  // the hour header again
  // The indent of the main menu's title follows the pause prompt on the same line.
  EXPECT_EQ(Between(result.out, "Grand Total BBS... 2\n" + std::string(79, '=') + "\n", "M A I N"),
            " Press Space to continue...                               ");
  // One showing of the report menu means that the grid did not lead back to it.
  EXPECT_EQ(Count(result.out, "KWB SCREEN"), 1u);
}

// ---------------------------------------------------------------------------------------
// The NTS report and the quick overview.

// A line with `mark` beginning in column `column`.
std::string WithMarkAt(std::string line, const std::string& mark, size_t column) {
  // Columns count from 1: column 60 leaves 59 characters, cut or filled with dots, before the
  // mark. A column of 0 would wrap to a huge length.
  line.resize(column - 1, '.');
  return line + mark + "end";
}

// Traffic is sorted by event and call. With the call typed at the prompt, MSGIN is originated and
// MSGKILL delivered; with another call, MSGIN is received and MSGFWD sent. Two of the three kills
// with the own call count, so the TF mark makes a difference at just one of columns 60 and 61.
TEST_F(KwbSessionTest, NtsReportTellsOwnActionsByTheCallSign) {
  WriteLog({
      LogLine("Dec", 5, 9, Message("MSGKILL", "QK0QVX", "T")),  // delivered
      WithMarkAt(LogLine("Dec", 5, 9, Message("MSGKILL", "QK0QVX", "T")), " TF ", 60),
      WithMarkAt(LogLine("Dec", 5, 9, Message("MSGKILL", "QK0QVX", "T")), " TF ", 61),
      LogLine("Dec", 5, 9, Message("MSGIN", "QK0QVX", "T")),   // originated
      LogLine("Dec", 5, 9, Message("MSGIN", "QX1AB", "T")),    // received
      LogLine("Dec", 5, 9, Message("MSGFWD", "QX1AB", "TN")),  // sent
      LogLine("Dec", 5, 9, Message("MSGKILL", "QX1AB", "T")),  // killed elsewhere: nothing
      LogLine("Dec", 5, 9, Message("MSGIN", "QX1AB", "B$")),
      LogLine("Dec", 5, 9, Message("MSGIN", "QX1AB", "P")),
      LogLine("Dec", 5, 9, Message("MSGIN", "QX1AB", "T", "(REJ)")),
      LogLine("Nov", 30, 9, Message("MSGIN", "QX1AB", "T")),  // outside the range
  });
  // The NTS switch is off: the report counts traffic all the same.
  auto result = Session(Start() + "5\nn\nq\n4\ndec 01\ndec 31\n3\nqk0qvx\n " + kExit);
  EXPECT_EQ(result.exit_code, 0);
  // The total is 1 + 2 + 1 + 1 = 5. The bulletin, the private message, the reject, the other
  // station's kill and the November line add nothing.
  std::vector<std::string> expected = {
      "              NTS Report for QK0QVX",
      "",
      "              Originated .........    1",
      "              Delivered ..........    2",
      "              Sent ...............    1",
      "              Received ...........    1",
      "                                    =====",
      "              TOTAL ..............    5",
      "",
      "",
      "",
      " Press Space to continue...",
  };
  std::string report = Between(result.out, "What is your BBS callsign?\n", "M A I N");
  std::vector<std::string> lines = Lines(report);
  // The menu title's indent shares the last line with the pause prompt; cutting to the prompt's
  // length drops it.
  lines.back().resize(expected.back().size());
  EXPECT_EQ(lines, expected);
}

// Off a terminal the summary that a terminal redraws every 100 lines is printed once, when
// the count is done.
TEST_F(KwbSessionTest, QuickOverviewCountsEveryLineAndPrintsTheSummaryOnceOffATerminal) {
  // These fifteen lines carry the events to be counted. The messages in come to 2 bulletins, 1 NTS
  // and 2 private, yet TOTAL msgs in is 4: the reject without its closing bracket is in the
  // private count but not in that total.
  std::vector<std::string> lines = {
      LogLine("Jan", 3, 0, "BBS QX1AB"),
      LogLine("Jan", 3, 0, Message("MSGIN", "QX1AB", "B$")),
      LogLine("Jan", 3, 0, Message("MSGIN", "QX1AB", "B$")),
      LogLine("Jan", 3, 0, Message("MSGIN", "QX1AB", "T")),
      LogLine("Jan", 3, 0, Message("MSGIN", "QX1AB", "P")),
      LogLine("Jan", 3, 0, Message("MSGIN", "QX1AB", "P", "(REJ)")),
      // "(REJ" without its bracket: an attempt, and still a private message by its kind.
      LogLine("Jan", 3, 0, Message("MSGIN", "QX1AB", "P", "(REJ")),
      LogLine("Jan", 3, 0, Message("MSGFWD", "QX1AB", "B$")),
      LogLine("Jan", 3, 0, Message("MSGFWD", "QX1AB", "T", "(REJ)")),
      LogLine("Jan", 3, 0, Message("MSGREAD", "QX1AB", "B$")),
      LogLine("Jan", 3, 0, Message("MSGREAD", "QX1AB", "P")),
      LogLine("Jan", 3, 0, Message("MSGKILL", "QK0QVX", "B$", "HClean")),
      LogLine("Jan", 3, 0, Message("MSGKILL", "QX1AB", "T")),
      LogLine("Jan", 3, 0, "BYE QX1AB"),
      LogLine("Jan", 3, 0, "BBS QX2CD"),
  };
  // Filler that raises nothing but the line total, to 250. Here n runs from 15 to 249, so the
  // dates go from Feb 2 to 1 + 24 = Feb 25, the last date expected below.
  while (lines.size() < 250) {
    int n = static_cast<int>(lines.size());
    lines.push_back(LogLine("Feb", 1 + n / 10, 4, "HCLEAN STARTED"));
  }
  WriteLog(lines);
  // A date range leaves the overview unrestricted.
  auto result = Session(Start() + "4\nmar 01\nmar 02\n6\n " + kExit);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(Count(result.out, "Number of Lines in Log:"), 1u);
  EXPECT_EQ(Count(result.out, "Last date in Log file:\n"), 0u);  // empty while the count runs
  std::string last = result.out.substr(result.out.rfind("Number of Lines in Log:"));
  std::vector<std::string> expected = {
      "Number of Lines in Log:250                         Line date:Feb 25",
      "",
      "First date in Log file:Jan  3",
      "",
      "Last date in Log file:Feb 25",
      "",
      "",
      "Bulletins                           NTS                     Private",
      std::string(68, '-'),
      "# in        2                   # in       1             # in        2",
      "# out       1                   # out      0             # out       0",
      "# read      1                   # read     0             # read      1",
      "# killed    1                   # killed   1             # killed    0",
      "",
      "Rejects",
      "  Attempted FWD    1                     TOTAL msgs in......    4",
      "  Attempted IN     2                     TOTAL msgs fwd.....    1",
      "                                         TOTAL msgs killed..    2",
      "                          TOTAL killed by HouseCleaning.....    1",
      "",
      "Number of Connects 2",
      "Number of Bye      1",
      " Press Space to continue...",
  };
  std::vector<std::string> shown = Lines(last);
  // Cuts off the menu and farewell behind the summary. If too few lines came, resize adds empty
  // ones and the comparison fails.
  shown.resize(expected.size());
  shown.back().resize(expected.back().size());
  EXPECT_EQ(shown, expected);
}

// ---------------------------------------------------------------------------------------
// The searches.

TEST_F(KwbSessionTest, StationSearchListsThePrefixCallsButNoRejects) {
  std::vector<std::string> log = {
      LogLine("Dec", 3, 9, Message("MSGIN", "QX1AB", "P")),
      LogLine("Dec", 3, 9, Message("MSGIN", "QX1AB", "B$", "(REJ)")),
      LogLine("Dec", 3, 9, Message("MSGFWD", "QX1AB", "P")),
      LogLine("Dec", 3, 9, Message("MSGIN", "QX1ABC", "T")),
      LogLine("Dec", 3, 9, Message("MSGIN", "QX2AB", "P", "via QX1AB")),
  };
  WriteLog(log);
  auto result = Session(Start() + "1\n1\nqx1ab\n 11\n" + kExit);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(Between(result.out, "What CALLSIGN are you looking for?\n", " Press Space"),
            log[0] + "\n" + log[3] + "\n");
}

TEST_F(KwbSessionTest, StringSearchListsLinesHoldingAllThreeTextsInCapitals) {
  std::vector<std::string> log = {
      LogLine("Dec", 2, 9, Message("MSGFWD", "QT0Q", "B$", "Weekly net")),
      LogLine("Dec", 3, 9, Message("MSGFWD", "QT0Q", "P", "Weekly net")),
      LogLine("Dec", 3, 9, Message("MSGIN", "QT0Q", "B$", "Weekly net")),
      LogLine("Dec", 3, 9, Message("MSGFWD", "QX0Q", "B$")),
      LogLine("Dec", 4, 9, Message("MSGFWD", "QT0QA", "B$", "Field day")),
  };
  WriteLog(log);
  auto result = Session(Start() + "1\n7\nmsgfwd\nqt0q\n$\n 11\n" + kExit);
  EXPECT_EQ(result.exit_code, 0);
  auto upper = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
  };
  EXPECT_EQ(Between(result.out, "Third search item?  Hit enter if none.\n", " Press Space"),
            upper(log[0]) + "\n" + upper(log[4]) + "\n");
}

struct PagingCase {
  const char* name;
  const char* keys;  // pressed at the page prompts and the closing pause
  size_t page_prompts;
  size_t saved_lines;  // lines in the save file afterwards
  size_t pauses;       // page prompts and closing pause
};

class PagingTest : public KwbSessionTest, public testing::WithParamInterface<PagingCase> {};

TEST_P(PagingTest, PagePromptKeysGoOnOrQuit) {
  std::vector<std::string> log;
  for (int i = 0; i < 60; ++i) {
    log.push_back(LogLine("Dec", 1 + i / 24, i % 24, "BBS QX1AB-" + std::to_string(i)));
  }
  WriteLog(log);
  // The save file has to be opened by 8 before the search by 5, or the listed lines would not go
  // into it.
  auto result = Session(Start() + "1\n8\nsave.txt\n5\nqx1ab\n" + GetParam().keys + "11\n" + kExit);
  EXPECT_EQ(result.exit_code, 0);
  const std::string prompt =
      "Enter C/c for non-stop. Enter q/Q to quit. Press Space to continue...";
  EXPECT_EQ(Count(result.out, prompt), GetParam().page_prompts);
  // 23 short lines fill a page; the prompt follows the 23rd.
  EXPECT_NE(result.out.find(log[22] + "\n" + prompt), std::string::npos);
  std::string listing =
      Between(result.out, "What CALLSIGN are you looking for?\n", "SEARCH SCREEN");
  // The page prompt ends in the same words as the closing pause, so this counts both: 1 + 1 for c,
  // but 1 for q. The listing stops where the search menu comes back, which keeps other screens'
  // pauses out.
  EXPECT_EQ(Count(listing, " Press Space to continue..."), GetParam().pauses);
  std::vector<std::string> saved = Lines(testkit::ReadFile(dir_ / "save.txt"));
  EXPECT_EQ(saved, std::vector<std::string>(log.begin(), log.begin() + GetParam().saved_lines));
}

INSTANTIATE_TEST_SUITE_P(Keys, PagingTest,
                         testing::Values(PagingCase{"NonStop", "c ", 1, 60, 2},
                                         // The line shown before Q is not saved.
                                         PagingCase{"Quit", "q", 1, 22, 1},
                                         PagingCase{"QuitOnSecondPage", " Q", 2, 45, 2},
                                         PagingCase{"Space", "   ", 2, 60, 3}),
                         [](const testing::TestParamInfo<PagingCase>& paging_case) {
                           return paging_case.param.name;
                         });

TEST_F(KwbSessionTest, AbbreviationShortensEightyCharacterLinesButSavesThemWhole) {
  std::string line79 = LogLine("Dec", 20, 2, Message("MSGIN", "QX1AB", "B$", "Title"));
  line79.resize(79, '-');
  std::string line80 = LogLine("Dec", 20, 3, Message("MSGIN", "QX1AB", "B$", "Title"));
  line80.resize(80, '-');
  WriteLog({line79, line80});
  auto result = Session(Start() + "1\n10\ny\n8\nsave.txt\n1\nqx1ab\n 9\n11\n" + kExit);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(Between(result.out, "What CALLSIGN are you looking for?\n", " Press Space"),
            line79 + "\n355 03:15I QX1AB 4711 B$ QTC@USA Title" + std::string(22, '-') + "\n");
  EXPECT_NE(result.out.find("(10) Toggle display ABBREVIATION.  NOW ON"), std::string::npos);
  EXPECT_EQ(testkit::ReadFile(dir_ / "save.txt"), testkit::DosText({line79, line80}));
}

// The status is printed whenever the search menu appears, so eleven statuses trace the keys: one
// on entry and one after each of ten actions. With no file open the name is empty, which leaves
// the blank before CLOSED.
TEST_F(KwbSessionTest, SaveFileStatusFollowsOpenAndClose) {
  const std::string line = LogLine("Dec", 20, 2, "BBS QX1AB");
  WriteLog({line});
  testkit::WriteFile(dir_ / "keep.txt", "kept\r\n");
  auto result = Session(Start() +
                        "1\n"
                        "9\n"               // nothing open: only the message
                        "8\nsave.txt\n"     // opens
                        "5\nqx1ab\n "       // saves one line
                        "8\nsecond.txt\n"   // closes the first one whole, opens the next
                        "9\n"               // closes
                        "8\n\n "            // an empty name opens nothing
                        "8\nkeep.txt\nn\n"  // an existing file is kept unless agreed
                        "8\nkeep.txt\ny\n"  // and replaced when agreed
                        "9\n"
                        "8\nMSYS.LOG\n "  // the log itself is never written
                        "11\n" +
                        kExit);
  EXPECT_EQ(result.exit_code, 0);
  const std::string status = "                                                Save file ";
  std::vector<std::string> statuses;
  for (const std::string& shown : Lines(result.out)) {
    if (shown.rfind(status, 0) == 0)
      statuses.push_back(shown.substr(status.size()));
  }
  EXPECT_EQ(statuses, (std::vector<std::string>{" CLOSED..", " CLOSED..", "save.txt OPEN....",
                                                "save.txt OPEN....", "second.txt OPEN....",
                                                " CLOSED..", " CLOSED..", " CLOSED..",
                                                "keep.txt OPEN....", " CLOSED..", " CLOSED.."}));
  // Choice 9 prints its message even with nothing open, then with an empty name; that is the
  // script's first 9.
  EXPECT_EQ(Count(result.out, "Closing output file \n"), 1u);
  EXPECT_EQ(Count(result.out, "Closing output file second.txt\n"), 1u);
  EXPECT_EQ(Count(result.out, "keep.txt exists.  Replace it? (Y/N)\n"), 2u);
  EXPECT_EQ(Count(result.out, "No file name given; the save file is left as it was."), 1u);
  // The name is typed in capitals and the log was opened as msys.log, so the comparison must not
  // depend on case.
  EXPECT_EQ(Count(result.out, "MSYS.LOG is the log file; it is never written."), 1u);
  EXPECT_EQ(testkit::ReadFile(dir_ / "save.txt"), testkit::DosText({line}));
  // Opened and closed with no search in between, so the file exists and is empty. The same holds
  // for keep.txt, whose old text went when the replacement was agreed.
  EXPECT_EQ(testkit::ReadFile(dir_ / "second.txt"), "");
  EXPECT_EQ(testkit::ReadFile(dir_ / "keep.txt"), "");
  EXPECT_EQ(testkit::ReadFile(dir_ / "msys.log"), testkit::DosText({line}));
}

// Here the report's fixed name is the log's own. The session says so, pauses and writes nothing,
// which leaves the log the same byte for byte.
TEST_F(KwbSessionTest, CompleteReportLeavesALogNamedKwbDatAlone) {
  const std::string log = testkit::DosText({LogLine("Dec", 20, 2, "BBS QX1AB")});
  testkit::WriteFile(dir_ / "kwb.dat", log);
  auto result = Session(Start("kwb.dat") + "2\n7\n " + kExit);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.out.find("KWB.DAT is the log file; it is never written.\n Press Space"),
            std::string::npos);
  EXPECT_EQ(testkit::ReadFile(dir_ / "kwb.dat"), log);
}

// A save file open beside the complete report, under the report's own name or another,
// is this session's own: the report is written at once, never waited for.
TEST_F(KwbSessionTest, CompleteReportBesideTheOpenSaveFileIsWrittenAtOnce) {
  WriteLog({LogLine("Dec", 20, 2, "BBS QX1AB")});
  for (const char* save : {"kwb.dat", "save.txt"}) {
    SCOPED_TRACE(save);
    testkit::RunSpec run_spec{.program = "kwb",
                              .cwd = dir_.path(),
                              .input = Start() + "1\n8\n" + save + "\n11\n2\n7\n " + kExit,
                              .env = {{"DOS_ROOT", dir_.path().string()}, {"QVX_LOCK_WAIT", "1"}}};
    const testkit::RunResult result = Session(run_spec);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err.find("Another run"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("KWB output can now be found in KWB.DAT file."), std::string::npos);
    EXPECT_NE(testkit::ReadFile(dir_ / "kwb.dat").find("Entire Log File Processed"),
              std::string::npos);
    // Without this the second round could pass on the first round's report. A kwb.dat left over
    // would also make choice 8 ask whether to replace it, and the script has no answer for that.
    std::filesystem::remove(dir_ / "kwb.dat");
  }
}

// ---------------------------------------------------------------------------------------
// Start-up, menus and the end of the run.

TEST_F(KwbSessionTest, StartUpShowsBannerAndCreditsAndTakesTheDefaultLog) {
  // Enter alone at the path prompt takes the default log, found here as MSYS/MSYS.LOG in the
  // scratch directory.
  testkit::WriteFile(dir_ / "MSYS" / "MSYS.LOG",
                     testkit::DosText({LogLine("Dec", 1, 1, "BBS QX1AB")}));
  auto result = Session("  \n" + kExit);
  EXPECT_EQ(result.exit_code, 0);
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_GT(lines.size(), 24u);
  std::string light_shade = "\u2591";
  std::string top = "     ";
  for (int i = 0; i < 66; ++i) top += light_shade;
  EXPECT_EQ(lines[0], top);
  EXPECT_EQ(lines[22], top);
  EXPECT_EQ(lines[23], "");
  EXPECT_NE(lines[12].find("             ver 2.07           "), std::string::npos);
  EXPECT_NE(result.out.find("Updated and improved until\nfinal release of ver. 2.03\n"),
            std::string::npos);
  EXPECT_EQ(Count(result.out, "Cant find"), 0u);
  EXPECT_NE(result.out.find("Pick a function                                   Dates:? to ?\n"),
            std::string::npos);
  EXPECT_NE(result.out.find("\n73 de QK0QVX"), std::string::npos);
}

// Three answers to the path question: a wrong name, an empty line and the right name. At the retry
// the empty line is reported like a name that cannot be found, with nothing after "Cant find ".
// The main menu comes right after the second help text, so msys.log was accepted without a
// message.
TEST_F(KwbSessionTest, WrongPathIsAskedAgainUntilOneOpens) {
  WriteLog({LogLine("Dec", 1, 1, "BBS QX1AB")});
  auto result = Session(Start("nosuch.log") + "\n" + "msys.log\n" + kExit);
  EXPECT_EQ(result.exit_code, 0);
  const std::string help =
      "KWB needs the complete path and name of the log file to be used\n"
      "Example: d:\\msys\\log\\msys.log\n";
  EXPECT_NE(result.out.find("Cant find nosuch.log\n" + help + "Cant find \n" + help +
                            "                               M A I N   M E N U"),
            std::string::npos)
      << result.out;
}

// The menu is drawn at the start and again after 9 and abc, each of which also brings the message.
// The blank lines pass with neither, and " 7 and the rest" counts as 7: the leading space and the
// text after the number are ignored.
TEST_F(KwbSessionTest, MenuAnswersThatAreNotOfferedRedrawTheMenu) {
  WriteLog({LogLine("Dec", 1, 1, "BBS QX1AB")});
  auto result = Session(Start() + "9\nabc\n\n  \n 7 and the rest\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(Count(result.out, "Pick a function"), 3u);
  EXPECT_EQ(Count(result.out, "Dates:? to ?\nIncorrect response....try again\n"), 2u);
  EXPECT_NE(result.out.find("\n73 de QK0QVX"), std::string::npos);
}

// Each main menu shows the range in force, so five of them trace four dialogs: set, dropped by
// Enter, left unset by a month that does not exist, and set again. The month's capitals are put
// right but the day stays as typed, so mar 1 shows as Mar 1.
TEST_F(KwbSessionTest, DateDialogSetsOrDropsTheRange) {
  WriteLog({LogLine("Dec", 1, 1, "BBS QX1AB")});
  auto result =
      Session(Start() + "4\ndec 03\nDEC 31\n4\n\n4\nAug 02\nXyz 05\n4\nmar 1\nmar 01\n" + kExit);
  EXPECT_EQ(result.exit_code, 0);
  std::vector<std::string> ranges;
  for (const std::string& line : Lines(result.out)) {
    if (line.rfind("Pick a function", 0) == 0)
      ranges.push_back(line.substr(line.find("Dates:")));
  }
  EXPECT_EQ(ranges,
            (std::vector<std::string>{"Dates:? to ?", "Dates:Dec 03 to Dec 31", "Dates:? to ?",
                                      "Dates:? to ?", "Dates:Mar 1 to Mar 01"}));
  // Enter at the first date asks for no second one.
  EXPECT_EQ(Count(result.out, "Enter ending date in log file format, ie Dec 31"), 3u);
}

// Five keys give five prompts: x brings the question back without a change, and q leaves. Letters
// work in either case. All three kinds start switched on, so one flip each turns them off.
TEST_F(KwbSessionTest, KindDialogFlipsEachSwitch) {
  WriteLog({LogLine("Dec", 1, 1, "BBS QX1AB")});
  auto result = Session(Start() + "5\nb\nN\nx\np\nq\n" + kExit);
  EXPECT_EQ(result.exit_code, 0);
  // The last showing holds the final state. The + 1 steps over the line end that the search text
  // begins with.
  std::string last = result.out.substr(result.out.rfind("\nBULL") + 1);
  EXPECT_EQ(last.substr(0, last.find("\n\n\n\n")),
            "BULL messages OFF\n\nNTS messages OFF\n\n SP messages OFF");
  EXPECT_EQ(Count(result.out, "Do you wish to toggle one of these? If so press B,N or P.  Q=quit"),
            5u);
  EXPECT_NE(result.out.find("BULL messages will be printed\n\nNTS messages will be printed\n\nSP "
                            "messages will be printed\n"),
            std::string::npos);
}

// The script stops where the pause wants a key, with the save file open and no 9 to close it. Both
// lines must be in the file all the same, so ending on exhausted input has to finish the file too.
TEST_F(KwbSessionTest, EndOfInputEndsTheRunAndKeepsTheSavedLines) {
  WriteLog({LogLine("Dec", 1, 1, "BBS QX1AB"), LogLine("Dec", 1, 2, "BBS QX1AB")});
  // Input ends at the pause after the listing, inside the search submenu.
  auto result = Session(Start() + "1\n8\nsave.txt\n5\nqx1ab\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(
      testkit::ReadFile(dir_ / "save.txt"),
      testkit::DosText({LogLine("Dec", 1, 1, "BBS QX1AB"), LogLine("Dec", 1, 2, "BBS QX1AB")}));
  // And at the retry prompt of the log path, which otherwise never lets go.
  result = Session(Start("nosuch.log"));
  EXPECT_EQ(result.exit_code, 0);
  // One complaint and no more: the retry loop stops with the input and does not go round on empty
  // reads.
  EXPECT_EQ(Count(result.out, "Cant find nosuch.log"), 1u);
}

}  // namespace
}  // namespace kwb
