// Whole-program runs of kqtr in a scratch directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

using testkit::DosLines;
using testkit::DosText;
using testkit::ReadFile;
using testkit::RunResult;
using testkit::RunSpec;
using testkit::ScratchDir;
using testkit::WriteFile;

constexpr int kHours = 24;

// A forwarding line of day `day` (as the two day columns stand) and hour `hour`, of the
// message type `type` (the ninth word).
std::string Fwd(const std::string& day, int hour, const std::string& type,
                const std::string& extra = "") {
  // The hour is padded to two digits to keep the columns: with a two-character day the stamp fills
  // 24 characters and MSGFWD starts at index 25, where kqtr looks for it.
  std::string hh = (hour < 10 ? "0" : "") + std::to_string(hour);
  return "Mon Jun " + day + " " + hh + ":10:00 1991 MSGFWD QX9AB 4711 " + type + " 800 ALL@USA" +
         extra;
}

// Weekday through year, without the blank that follows: the part of a line that kqtr keeps as its
// stamp.
std::string StampOf(const std::string& line) {
  return line.substr(0, 24);
}

// The history file read back into numbers, apart from the program's own reader, so that a mistake
// there cannot hide one in the writer.
struct History {
  std::string stamp;
  std::vector<std::vector<long long>> grids;  // traffic, bulletin, private: 768 each
  // Row 0 exists, so the day is used as it stands: day 31, hour 23 is 31 * 24 + 23 = 767, the last
  // of the 768 cells. The grid must have been parsed, the day be 0 to 31 and the hour 0 to 23.
  long long Cell(int grid, int day, int hour) const {
    return grids[static_cast<size_t>(grid)][static_cast<size_t>(day * kHours + hour)];
  }
  // Row 0 is included. Checked next to Cell(), the sum shows that no count went into some other
  // cell.
  long long Sum(int grid) const {
    long long sum = 0;
    for (long long count : grids[static_cast<size_t>(grid)]) sum += count;
    return sum;
  }
};
// The order in which WriteHistory writes the grids, since ParseHistory stores them as the lines
// come.
constexpr int kTraffic = 0, kBulletin = 1, kPrivate = 2;

// The EXPECTs report a wrong shape but do not stop the parse, so an empty file still has to give
// an empty stamp.
History ParseHistory(const std::string& text) {
  auto lines = DosLines(text);
  EXPECT_EQ(lines.size(), 4u);
  History history;
  history.stamp = lines.empty() ? "" : lines[0];
  for (size_t i = 1; i < lines.size(); ++i) {
    // Each count is followed by a blank, the last one of the line too.
    EXPECT_EQ(lines[i].back(), ' ');
    std::istringstream numbers(lines[i]);
    std::vector<long long> grid;
    long long count;
    while (numbers >> count) grid.push_back(count);
    // Reading stops at the first text that is no number, so a damaged grid shows up here as a
    // wrong size: 32 rows of 24 hours make 768.
    EXPECT_EQ(grid.size(), 768u);
    history.grids.push_back(grid);
  }
  return history;
}

// Each test gets a fixture and a scratch directory of its own. The program runs with that
// directory as its current one, which is where it looks for msys.log and kqtrhist.qvx.
class KqtrTest : public ::testing::Test {
 protected:
  // Kqtr() passes report.txt as the output file; Kqtr({}) passes an empty list, which is a run
  // without a parameter.
  RunResult Kqtr(std::vector<std::string> args = {"report.txt"}) {
    return testkit::Run(RunSpec{.program = "kqtr", .args = args, .cwd = dir_.path()});
  }
  void WriteLog(const std::vector<std::string>& lines) {
    WriteFile(dir_ / "msys.log", DosText(lines));
  }
  // The old bytes are written back unchanged before the new lines, so the stamped line is still
  // there for the next run to find.
  void AppendLog(const std::vector<std::string>& lines) {
    WriteFile(dir_ / "msys.log", ReadFile(dir_ / "msys.log") + DosText(lines));
  }
  std::string HistoryText() { return ReadFile(dir_ / "kqtrhist.qvx"); }
  History ReadHistory() { return ParseHistory(HistoryText()); }
  // The names in the directory, temporaries included.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    // The directory iterator gives names in no fixed order; sorting lets the tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir dir_;
};

// Two traffic messages, two bulletins and one private message. The two lines at the end are no
// forwardings, so the stamp must stay at 23:10:00 of day 31 and not move on to 23:11:00.
const std::vector<std::string> kFirstLog = {
    "Mon Jun  3 02:00:00 1991 BBS QX9AB",
    Fwd(" 3", 2, "TN"),
    Fwd("03", 2, "T"),  // the same cell, the day written with a zero
    Fwd("20", 14, "B$"),
    Fwd("20", 15, "P$"),  // a bulletin, whatever its first letter
    Fwd("31", 23, "PY"),
    "Mon Jun 31 23:10:05 1991 MSGIN QX9AB 4712 P 800 QX1AA@QK0QVX",
    "Mon Jun 31 23:11:00 1991 BYE QX9AB",
};

TEST_F(KqtrTest, FirstRunCountsTheWholeLogAndPrintsThreeTables) {
  WriteLog(kFirstLog);
  RunResult result = Kqtr();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  // The tables go to the output file only.
  EXPECT_EQ(result.out, "");

  History history = ReadHistory();
  EXPECT_EQ(history.stamp, StampOf(Fwd("31", 23, "PY")));
  EXPECT_EQ(history.Cell(kTraffic, 3, 2), 2);
  EXPECT_EQ(history.Sum(kTraffic), 2);
  EXPECT_EQ(history.Cell(kBulletin, 20, 14), 1);
  EXPECT_EQ(history.Cell(kBulletin, 20, 15), 1);
  EXPECT_EQ(history.Sum(kBulletin), 2);
  EXPECT_EQ(history.Cell(kPrivate, 31, 23), 1);
  EXPECT_EQ(history.Sum(kPrivate), 1);

  auto report = DosLines(ReadFile(dir_ / "report.txt"));
  ASSERT_EQ(report.size(), 3u * 42u);
  EXPECT_EQ(report[0], "TRAFFIC FWDING TIMES");
  EXPECT_EQ(report[42], "BULLETIN FWDING TIMES");
  EXPECT_EQ(report[84], "PRIVATE MESSAGE FWDING TIMES");
  for (size_t end : {41u, 83u, 125u}) {
    EXPECT_EQ(report[end], "\f");
    EXPECT_EQ(report[end - 1], std::string(79, '='));
  }
  // Day 20 stands in the second half of the bulletin table (line 21 + 4 of it).
  const std::string& bulletin_day20 = report[42 + 21 + 4];
  EXPECT_EQ(bulletin_day20.substr(0, 3), "20 ");
  // A row opens with three characters for the day and gives each hour three columns. Hour 14
  // starts at 3 + 14 * 3 = 45, and six characters cover hours 14 and 15.
  EXPECT_EQ(bulletin_day20.substr(3 + 14 * 3, 6), " 1  1 ");
  EXPECT_EQ(report[21 + 4].substr(3 + 14 * 3, 6), " 0  0 ");  // not in the traffic table
  EXPECT_EQ(report[42 + 39], "Grand Total ... 2");
  EXPECT_EQ(report[39], "Grand Total ... 2");
  EXPECT_EQ(report[84 + 39], "Grand Total ... 1");
}

TEST_F(KqtrTest, SecondRunOnTheSameLogCountsNothing) {
  WriteLog(kFirstLog);
  ASSERT_EQ(Kqtr().exit_code, 0);
  std::string history = HistoryText();
  std::string report = ReadFile(dir_ / "report.txt");
  ASSERT_EQ(Kqtr().exit_code, 0);
  // Only a MSGIN and a BYE line follow the stamped one, so the history is rewritten with the same
  // stamp and counts, byte for byte.
  EXPECT_EQ(HistoryText(), history);
  EXPECT_EQ(ReadFile(dir_ / "report.txt"), report);
}

TEST_F(KqtrTest, GrownLogCountsOnlyTheNewLines) {
  WriteLog(kFirstLog);
  ASSERT_EQ(Kqtr().exit_code, 0);
  // Fwd() dates both new messages 1 June, earlier than the stored stamp of day 31. They must count
  // all the same, because they stand after the stamped line in the log. The added address comes
  // after the ninth word and leaves the type as it is.
  AppendLog({"Tue Jul  1 00:01:00 1991 BBS QX4NT", Fwd(" 1", 0, "T") + " 12345@NTSCA",
             Fwd(" 1", 0, "B$")});
  ASSERT_EQ(Kqtr().exit_code, 0);
  History history = ReadHistory();
  EXPECT_EQ(history.Cell(kTraffic, 3, 2), 2);
  EXPECT_EQ(history.Cell(kTraffic, 1, 0), 1);
  EXPECT_EQ(history.Sum(kTraffic), 3);
  EXPECT_EQ(history.Sum(kBulletin), 3);
  EXPECT_EQ(history.Sum(kPrivate), 1);
  EXPECT_EQ(history.stamp, StampOf(Fwd(" 1", 0, "B$")));
}

TEST_F(KqtrTest, LogBegunAnewIsCountedFromItsFirstLine) {
  struct Case {
    std::string name;
    std::string old_last;  // the last forwarding line of the first log
  };
  // A stored stamp older than the new log's first line, and one of 31 December that
  // the new log of 2 January does not hold.
  const std::vector<Case> cases = {
      {"older stamp", "Sat Jan  1 10:00:00 1991 MSGFWD QX9AB 1 P"},
      {"stamp of December", "Tue Dec 31 22:00:00 1991 MSGFWD QX9AB 1 P"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLog({c.old_last});
    ASSERT_EQ(Kqtr().exit_code, 0);
    ASSERT_EQ(ReadHistory().Sum(kPrivate), 1);
    // The forwarding is the very first line of the new log, so a scan that began after it would
    // miss it. The BBS line below it must not move the stamp.
    WriteLog({"Thu Jan  2 08:00:00 1992 MSGFWD QX9AB 2 P", "Thu Jan  2 09:00:00 1992 BBS QX1AA"});
    ASSERT_EQ(Kqtr().exit_code, 0);
    History history = ReadHistory();
    EXPECT_EQ(history.Cell(kPrivate, 2, 8), 1);
    // One message from each log: the new log adds to the old counts and does not replace them.
    EXPECT_EQ(history.Sum(kPrivate), 2);
    EXPECT_EQ(history.stamp, "Thu Jan  2 08:00:00 1992");
    // The next case must start without a history, or its first sum would not be 1.
    std::filesystem::remove(dir_ / "kqtrhist.qvx");
  }
}

TEST_F(KqtrTest, HalfWrittenLastLineIsCountedOnceWhenTheBbsHasFinishedIt) {
  // The BBS appends the forwarding of 23:59 while kqtr reads: the run sees the line cut
  // short, before its message type (a forwarding of no kind) or between CR and LF.
  const std::string last = "Sun Jun 30 23:59:30 1991 MSGFWD QX9AB 4713 T 800 12345@NTSCA";
  // The first cut keeps 43 characters, up to the blank before the T; the second keeps the 60 of
  // the line and the CR, but not the LF.
  for (size_t cut : {last.find(" T ") + 1, last.size() + 1}) {
    SCOPED_TRACE(cut);
    std::filesystem::remove(dir_ / "kqtrhist.qvx");
    WriteLog(kFirstLog);
    const std::string whole = DosText({last});
    WriteFile(dir_ / "msys.log", ReadFile(dir_ / "msys.log") + whole.substr(0, cut));
    ASSERT_EQ(Kqtr().exit_code, 0);
    History history = ReadHistory();
    // Had the stamp moved to the unfinished line, the next run would begin after it and the
    // message would never be counted.
    EXPECT_EQ(history.stamp, StampOf(Fwd("31", 23, "PY")));
    EXPECT_EQ(history.Sum(kTraffic), 2);

    WriteFile(dir_ / "msys.log", ReadFile(dir_ / "msys.log") + whole.substr(cut));
    ASSERT_EQ(Kqtr().exit_code, 0);
    // A further run over the finished line must add nothing; the cell checked below would
    // otherwise hold 2.
    ASSERT_EQ(Kqtr().exit_code, 0);
    history = ReadHistory();
    EXPECT_EQ(history.stamp, StampOf(last));
    EXPECT_EQ(history.Cell(kTraffic, 30, 23), 1);
    EXPECT_EQ(history.Sum(kTraffic), 3);
  }
  // A log that holds nothing but an unfinished line counts nothing and keeps stamp 0.
  std::filesystem::remove(dir_ / "kqtrhist.qvx");
  WriteFile(dir_ / "msys.log", last);
  ASSERT_EQ(Kqtr().exit_code, 0);
  EXPECT_EQ(ReadHistory().stamp, "0");
  EXPECT_EQ(ReadHistory().Sum(kTraffic), 0);
}

TEST_F(KqtrTest, LinesWithoutACellMoveTheStampOnly) {
  // The first two lines do get a cell, in rows 5 and 0. The others test one reason each for not
  // being counted.
  WriteLog({
      Fwd(" 5", 10, "P"), Fwd("??", 11, "P"),  // no day number: row 0
      Fwd(" 5", 12, "P", " (REJ)"),            // refused
      Fwd(" 5", 13, "A"),                      // neither traffic, bulletin nor private
      "Mon Jun  5 14:00:00 1991 MSGFWD",       // no ninth word
      Fwd("45", 15, "P"),                      // damaged: no such day
      Fwd(" 5", 27, "B$"),                     // damaged: no such hour
  });
  ASSERT_EQ(Kqtr().exit_code, 0);
  History history = ReadHistory();
  EXPECT_EQ(history.Cell(kPrivate, 5, 10), 1);
  EXPECT_EQ(history.Cell(kPrivate, 0, 11), 1);
  EXPECT_EQ(history.Sum(kPrivate), 2);
  EXPECT_EQ(history.Sum(kTraffic) + history.Sum(kBulletin), 0);
  // The stamp is kept as text, so even the impossible hour 27 goes into it.
  EXPECT_EQ(history.stamp, StampOf(Fwd(" 5", 27, "B$")));
  // Row 0 shows in the hour's column total and the grand total only.
  auto report = DosLines(ReadFile(dir_ / "report.txt"));
  // The totals line has a label of two characters, then three columns for each hour: hour 11
  // starts at 2 + 11 * 3 = 35.
  EXPECT_EQ(report[84 + 37].substr(2 + 11 * 3, 3), "  1");
  EXPECT_EQ(report[84 + 39], "Grand Total ... 2");
}

TEST_F(KqtrTest, LogWithoutForwardingLinesKeepsStampZero) {
  WriteLog({"Mon Jun  3 02:00:00 1991 BBS QX9AB"});
  ASSERT_EQ(Kqtr().exit_code, 0);
  std::string zeros;
  // An empty grid is 32 * 24 = 768 zeros, each with its blank.
  for (int i = 0; i < 768; ++i) zeros += "0 ";
  EXPECT_EQ(HistoryText(), DosText({"0", zeros, zeros, zeros}));
  WriteFile(dir_ / "msys.log", "");  // an empty log counts nothing either
  // This run finds the stamp "0", too short to be one, so ReadGrids leaves the grids at zero
  // without reading them; the file must come out the same.
  ASSERT_EQ(Kqtr().exit_code, 0);
  EXPECT_EQ(HistoryText(), DosText({"0", zeros, zeros, zeros}));
}

TEST_F(KqtrTest, MissingParameterCreatesAnEmptyHistoryAndExits3) {
  WriteLog(kFirstLog);
  RunResult result = Kqtr({});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.ErrLines(),
            (std::vector<std::string>{"You must specify output file on the command line.",
                                      "Example:  kqtr.exe \\msys\\mail\\msg100.dat.  -- QK0QVX"}));
  // Run opens the history, and so creates it, before it looks for the missing parameter.
  EXPECT_EQ(HistoryText(), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"kqtrhist.qvx", "msys.log"}));
  // The empty history is a new one: the next run counts the whole log.
  ASSERT_EQ(Kqtr().exit_code, 0);
  // The empty first line counts as no stamp, so both traffic messages of the log are found.
  EXPECT_EQ(ReadHistory().Sum(kTraffic), 2);
  // A history that exists is left as it is.
  std::string history = HistoryText();
  EXPECT_EQ(Kqtr({}).exit_code, 3);
  EXPECT_EQ(HistoryText(), history);
}

TEST_F(KqtrTest, MissingLogEndsWithTheErrorReportAndCreatesNothing) {
  RunResult result = Kqtr();
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Runtime error 2 at open msys.log (" + (dir_ / "msys.log").string() + ").\n");
  // The log is opened before the lock is taken or the history created, so a run in the wrong
  // directory leaves nothing behind.
  EXPECT_TRUE(Names().empty());
}

TEST_F(KqtrTest, OutputOverTheLogOrTheHistoryIsRefusedBeforeAnythingIsCreated) {
  WriteLog(kFirstLog);
  const std::string log = ReadFile(dir_ / "msys.log");
  std::filesystem::create_symlink("msys.log", dir_ / "loglink");
  std::filesystem::create_hard_link(dir_ / "msys.log", dir_ / "hard.log");
  std::filesystem::create_symlink("kqtrhist.qvx", dir_ / "histlink");
  // The two files by name, in other letter case, by path, and through symbolic and hard links. In
  // the pass without a history, histlink points to a file that does not exist and must still be
  // refused.
  const std::vector<std::string> outputs = {"msys.log", "MSYS.LOG",     "./msys.log",   "loglink",
                                            "hard.log", "kqtrhist.qvx", "KQTRHIST.QVX", "histlink"};
  for (bool with_history : {false, true}) {
    std::filesystem::remove(dir_ / "kqtrhist.qvx");
    if (with_history) {
      ASSERT_EQ(Kqtr().exit_code, 0);
    }
    const std::vector<std::string> names = Names();
    const std::string history = with_history ? HistoryText() : "";
    for (const std::string& output : outputs) {
      SCOPED_TRACE(output + (with_history ? " with a history" : " without a history"));
      RunResult result = Kqtr({output});
      EXPECT_EQ(result.exit_code, 3);
      EXPECT_EQ(result.err, "The output file must not be msys.log or kqtrhist.qvx.\n");
      EXPECT_EQ(ReadFile(dir_ / "msys.log"), log);
      // In the pass without a history this also shows that the refusal comes before OpenHistory,
      // which would have created one.
      EXPECT_EQ(Names(), names);
      if (with_history) {
        EXPECT_EQ(HistoryText(), history);
      }
    }
  }
}

TEST_F(KqtrTest, DamagedHistoryEndsWithError106AndStaysUnchanged) {
  WriteLog(kFirstLog);
  // The stamp has its full 24 characters, so the grids are read, and x3 is the text that is not a
  // count.
  const std::string damaged = "Mon Jun  3 02:00:00 1991\r\n1 2 x3 4 \r\n";
  WriteFile(dir_ / "kqtrhist.qvx", damaged);
  RunResult result = Kqtr();
  EXPECT_EQ(result.exit_code, 106);
  EXPECT_EQ(result.err, "Runtime error 106 at read number kqtrhist.qvx.\n");
  // The grids are read before the output file is created and the history rewritten, so the error
  // comes before any file is changed.
  EXPECT_EQ(HistoryText(), damaged);
}

TEST_F(KqtrTest, FailingWriteLeavesTheOldHistoryAndReport) {
  WriteLog(kFirstLog);
  ASSERT_EQ(Kqtr().exit_code, 0);
  const std::string history = HistoryText();
  const std::string report = ReadFile(dir_ / "report.txt");
  AppendLog({Fwd("30", 9, "T")});
  // Files may not grow past 512 bytes: neither the new report nor the new history can be
  // written.
  RunResult result =
      testkit::Run(RunSpec{.program = "/bin/sh",
                           .args = {"-c", "ulimit -f 1 && trap '' XFSZ && exec \"$0\" report.txt",
                                    testkit::ProgramPath("kqtr").string()},
                           .cwd = dir_.path()});
  EXPECT_EQ(result.exit_code, 101) << result.err;
  EXPECT_EQ(result.err.rfind("Runtime error 101 at write ", 0), 0u) << result.err;
  EXPECT_EQ(HistoryText(), history);
  EXPECT_EQ(ReadFile(dir_ / "report.txt"), report);
  EXPECT_EQ(Names(), (std::vector<std::string>{"kqtrhist.qvx", "msys.log", "report.txt"}));
  // The lines that were not recorded are counted by the next run.
  ASSERT_EQ(Kqtr().exit_code, 0);
  EXPECT_EQ(ReadHistory().Cell(kTraffic, 30, 9), 1);
}

TEST_F(KqtrTest, OutputThatCannotBeCreatedLeavesTheHistory) {
  WriteLog(kFirstLog);
  ASSERT_EQ(Kqtr().exit_code, 0);
  const std::string history = HistoryText();
  AppendLog({Fwd("30", 9, "T")});
  RunResult result = Kqtr({"no/such/dir/report.txt"});
  EXPECT_EQ(result.exit_code, 3);
  // The report is built beside its place: the error names the file tried there.
  EXPECT_TRUE(result.err.starts_with("Runtime error 3 at create no/such/dir/report.txt (" +
                                     (dir_ / "no/such/dir/").string()))
      << result.err;
  EXPECT_EQ(HistoryText(), history);
}

}  // namespace
