// Whole-program runs of conhist in a scratch directory: the history file across runs,
// the console messages and exit codes, and the reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

using Lines = std::vector<std::string>;
using Counts = std::map<int, int>;

// The program is expected to create the history under this exact lower-case spelling; the helpers
// below look for no other.
const char kHistory[] = "mconhist.qvx";

// Pads a one-digit number on the left to two characters and leaves longer ones alone: 4 with a
// space gives " 4", 8 with '0' gives "08".
std::string TwoColumns(int number, char fill) {
  std::string text = std::to_string(number);
  if (text.size() < 2)
    text.insert(0, 1, fill);
  return text;
}

// A log line of the given weekday, day of June and time, then the event and its words.
std::string LogLine(const char* weekday, int day, int hour, int minute, const std::string& event) {
  // The padding keeps the stamp at 24 characters for one-digit and two-digit days alike, as in
  // "Sat Jun 29 21:49:00 2024". The first line of the history is compared with exactly these 24
  // characters.
  return std::string(weekday) + " Jun " + TwoColumns(day, ' ') + " " + TwoColumns(hour, '0') + ":" +
         TwoColumns(minute, '0') + ":00 2024 " + event;
}

// The tests rely on BBS being the event that counts as a connect; MSGIN and BYE lines move the
// stamp but add to no count. The call may carry a suffix such as "-3", which the expected records
// leave out.
std::string Connect(const char* weekday, int day, int hour, int minute, const std::string& call) {
  return LogLine(weekday, day, hour, minute, "BBS " + call);
}

// Writes `size` numbers for the keys from `first` on, with 0 for a key that is absent. Each number
// is followed by a space, the last one too, because the file's lines end that way. A key outside
// the range is dropped silently, so a wrong key in an expectation shows up as a missing count.
std::string CountsText(int size, int first, const Counts& counts) {
  std::string text;
  for (int i = first; i < first + size; ++i) {
    auto it = counts.find(i);
    text += std::to_string(it == counts.end() ? 0 : it->second) + " ";
  }
  return text;
}

// A history record line: the call sign, then day counts (1-31), hour counts (0-23) and
// weekday counts (1 Sunday - 7 Saturday).
std::string RecordLine(const std::string& call_sign, const Counts& days, const Counts& hours,
                       const Counts& weekdays) {
  // The call sign is not padded here: callers pass all six columns, "QA1   " for QA1. After the
  // separating space come 31 + 24 + 7 = 62 counts.
  return call_sign + " " + CountsText(31, 1, days) + CountsText(24, 0, hours) +
         CountsText(7, 1, weekdays);
}

// With an empty call sign the line starts with the separating space, followed by 62 zeros.
const std::string kEndRecordAsCreated = RecordLine("", {}, {}, {});
// A reader that takes six columns as the call sign finds " 0 0 0" at the start of the line above.
// Written out again, that text stands in front of a full set of 62 zeros, and from then on the
// line stays the same.
const std::string kEndRecordReadBack = RecordLine(" 0 0 0", {}, {}, {});

// The chart line of a history: cells keyed by day * 24 + hour.
std::string ChartLine(const Counts& cells) {
  // 768 cells are 32 rows of 24 hours. Row 0 belongs to no calendar day and takes connects whose
  // day cannot be read; the 29th at 21 hours is cell 29 * 24 + 21 = 717.
  return CountsText(768, 0, cells);
}

// Lines the chart takes up at the head of the report. The grand total stands two lines before its
// end, at index 39.
constexpr size_t kChartReportLines = 41;

// GoogleTest builds a new fixture object for each test, so each one starts with its own directory
// and without a history. Runs within one test share the directory, which is how the history
// carries over between them.
class ConhistTest : public ::testing::Test {
 protected:
  // The working directory and DOS_ROOT both point to the scratch directory, so the bare file names
  // in the arguments refer to files there.
  testkit::RunResult Conhist(const Lines& args) {
    testkit::RunSpec run_spec;
    run_spec.program = "conhist";
    run_spec.args = args;
    run_spec.cwd = dir_.path();
    run_spec.env = {{"DOS_ROOT", dir_.path().string()}};
    return testkit::Run(run_spec);
  }

  // A run that must succeed silently; returns the report's lines.
  Lines Report(const Lines& args = {"report.txt"}) {
    // The checks are EXPECT, not ASSERT, because a function that returns a value cannot use
    // ASSERT. After a failed run the report is therefore still read. The first argument must be
    // the report's name.
    testkit::RunResult result = Conhist(args);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "");
    return testkit::DosLines(testkit::ReadFile(dir_ / args[0]));
  }

  // Callers pass the full contents of the log, so a test in which the log grows hands over the old
  // lines together with the new ones.
  void WriteLog(const Lines& lines, const std::string& name = "msys.log") {
    testkit::WriteFile(dir_ / name, testkit::DosText(lines));
  }
  void WriteHistory(const std::string& text) { testkit::WriteFile(dir_ / kHistory, text); }
  std::string HistoryText() { return testkit::ReadFile(dir_ / kHistory); }
  Lines HistoryLines() { return testkit::DosLines(HistoryText()); }
  bool Has(const std::string& name) { return testkit::Exists(dir_ / name); }

  testkit::ScratchDir dir_;
};

// The report's lines after the chart: weekday totals and stations.
Lines AfterChart(const Lines& report) {
  // A report shorter than the chart gives an empty list, since stepping past its end would be
  // undefined behaviour. The comparison in the test then fails in the normal way.
  return report.size() < kChartReportLines
             ? Lines{}
             : Lines(report.begin() + kChartReportLines, report.end());
}

// These are eleven lines, so the first station starts at index 11. Each station adds three more:
// weekday counts, likely hours and an empty line.
Lines WeekdaySection(const std::string& totals) {
  return {"",
          "",
          "TOTAL CONNECTS",
          "BY DAY",
          "OF THE",
          "WEEK       Sunday Monday Tuesday Wednesday Thursday Friday Saturday",
          totals,
          "",
          "",
          "MOST LIKELY TIME FOR CONNECT BY STATION, DAY OF WEEK AND HOUR",
          ""};
}

// The first list is taken by value, so the caller's list stays as it was.
Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Three connects of two stations, mixed with two other events. QX9AB connects once with a suffix
// and once without, and the last line is no connect, so its stamp shows that the history remembers
// the last line read and not the last connect.
const Lines kFirstLog = {
    Connect("Sat", 29, 21, 49, "QX9AB-3"),  LogLine("Sat", 29, 21, 50, "MSGIN QX9AB 1234 P QK0QVX"),
    Connect("Sat", 29, 22, 5, "QM2XY"),     Connect("Sun", 30, 8, 0, "QX9AB"),
    LogLine("Sun", 30, 8, 10, "BYE QX9AB"),
};

TEST_F(ConhistTest, FirstRunCountsTheWholeLogAndCreatesTheHistory) {
  WriteLog(kFirstLog);
  Lines report = Report();

  // The record count of 3 is two stations plus the end record. QX9AB stands before QM2XY because
  // the table is in descending order, although the lines of one log could suggest order of
  // arrival.
  EXPECT_EQ(HistoryLines(),
            (Lines{"Sun Jun 30 08:10:00 2024", "3",
                   ChartLine({{29 * 24 + 21, 1}, {29 * 24 + 22, 1}, {30 * 24 + 8, 1}}),
                   RecordLine("QX9AB ", {{29, 1}, {30, 1}}, {{21, 1}, {8, 1}}, {{7, 1}, {1, 1}}),
                   RecordLine("QM2XY ", {{29, 1}}, {{22, 1}}, {{7, 1}}), kEndRecordAsCreated}));

  ASSERT_GE(report.size(), kChartReportLines);
  EXPECT_EQ(report[0], "TOTAL CONNECTS by DATE/HOUR GRID");
  EXPECT_EQ(report[kChartReportLines - 2], "Grand Total ... 3");
  // Sunday's 1 and Saturday's 2 add up to the grand total of 3. QX9AB has one connect at 8 and one
  // at 21, so the tie puts the earlier hour first, and the eight unused places show two asterisks.
  EXPECT_EQ(
      AfterChart(report),
      Concat(WeekdaySection("                1     0      0       0          0       0"
                            "        2"),
             {"QX9AB  -- (S)-1 (M)-0 (T)-0 (W)-0 (T)-0 (F)-0 (S)-1 \\",
              "Likely Hours to connect .....   8  21  **  **  **  **  **  **  **  **  ", "",
              "QM2XY  -- (S)-0 (M)-0 (T)-0 (W)-0 (T)-0 (F)-0 (S)-1 \\",
              "Likely Hours to connect .....   22  **  **  **  **  **  **  **  **  **  ", ""}));
}

TEST_F(ConhistTest, SecondRunCountsNothingAndAGrownLogOnlyTheNewLines) {
  WriteLog(kFirstLog);
  Lines first_report = Report();
  Lines first_history = HistoryLines();

  // The same log again: nothing new. The end record now reads back as " 0 0 0".
  Lines second_report = Report();
  // Nothing but the end record may differ: the stamp, the record count, the chart and both
  // stations must match the first run exactly.
  Lines expected = first_history;
  expected.back() = kEndRecordReadBack;
  EXPECT_EQ(HistoryLines(), expected);
  EXPECT_EQ(second_report, first_report);

  // Once more, then the log grows by a connect of a new station and one of a known one.
  Report();
  // A third run must leave the file as the second did, which shows that the end record changes
  // once and then settles.
  EXPECT_EQ(HistoryLines(), expected);
  Lines grown = kFirstLog;
  grown.push_back(Connect("Sun", 30, 9, 0, "QA1"));
  grown.push_back(Connect("Sun", 30, 9, 30, "QM2XY-12"));
  WriteLog(grown);
  Report();
  Lines history = HistoryLines();
  // Stamp, record count and chart, then three stations and the end record make seven lines. ASSERT
  // stops the test here, before a shorter list is indexed out of range.
  ASSERT_EQ(history.size(), 7u);
  EXPECT_EQ(history[0], "Sun Jun 30 09:30:00 2024");
  EXPECT_EQ(history[1], "4");
  // The connect of QM2XY-12 lands in the existing record: Saturday the 29th at 22 keeps its count,
  // and Sunday the 30th at 9 is added.
  EXPECT_EQ(history[4],
            RecordLine("QM2XY ", {{29, 1}, {30, 1}}, {{22, 1}, {9, 1}}, {{7, 1}, {1, 1}}));
  EXPECT_EQ(history[5], RecordLine("QA1   ", {{30, 1}}, {{9, 1}}, {{1, 1}}));
  EXPECT_EQ(history[6], kEndRecordReadBack);
}

// The new stations fall on both sides of the known one: QZ1B sorts above QK0QVX and QA7ZZ below
// it. The insertion must move the known record without losing its first connect, so it ends with
// two on the 3rd, at 10 and at 11.
TEST_F(ConhistTest, NewStationsGoBeforeTheEndRecordInDescendingOrder) {
  const std::string older = LogLine("Mon", 3, 9, 0, "MSGIN QK0QVX 1 P QX9AB");
  WriteLog({older, Connect("Mon", 3, 10, 0, "QK0QVX")});
  Report();
  WriteLog({older, Connect("Mon", 3, 10, 0, "QK0QVX"), Connect("Mon", 3, 11, 0, "QA7ZZ"),
            Connect("Mon", 3, 11, 5, "QZ1B-15"), Connect("Mon", 3, 11, 9, "QK0QVX")});
  Report();
  Lines history = HistoryLines();
  ASSERT_EQ(history.size(), 7u);
  EXPECT_EQ(history[1], "4");
  EXPECT_EQ(history[3], RecordLine("QZ1B  ", {{3, 1}}, {{11, 1}}, {{2, 1}}));
  EXPECT_EQ(history[4], RecordLine("QK0QVX", {{3, 2}}, {{10, 1}, {11, 1}}, {{2, 2}}));
  EXPECT_EQ(history[5], RecordLine("QA7ZZ ", {{3, 1}}, {{11, 1}}, {{2, 1}}));
  EXPECT_EQ(history[6], kEndRecordReadBack);
}

// The second parameter replaces msys.log as the log to read, and the run must not create a file of
// the default name.
TEST_F(ConhistTest, NamedLogFile) {
  WriteLog({Connect("Tue", 4, 6, 0, "QX9AB")}, "old.log");
  Lines report = Report({"report.txt", "old.log"});
  EXPECT_FALSE(Has("msys.log"));
  EXPECT_EQ(HistoryLines()[0], "Tue Jun  4 06:00:00 2024");
  EXPECT_EQ(report[kChartReportLines - 2], "Grand Total ... 1");
}

// A log without connects still moves the stamp forward. The record count is 1, the end record
// alone, and that record must not appear in the report as a station.
TEST_F(ConhistTest, TableWithOnlyTheEndRecordListsNoStation) {
  WriteLog({LogLine("Wed", 5, 1, 0, "MSGIN QX9AB 1 P QK0QVX")});
  Lines report = Report();
  EXPECT_EQ(AfterChart(report),
            WeekdaySection("                0     0      0       0          0       0        0"));
  EXPECT_EQ(HistoryLines(),
            (Lines{"Wed Jun  5 01:00:00 2024", "1", ChartLine({}), kEndRecordAsCreated}));
}

TEST_F(ConhistTest, RanksTenHoursWithTiesInHourOrder) {
  // Hours 0-10 with 3 connects each and hour 23 with 5: hour 23 first, then hours 0-8;
  // hours 9 and 10 tie with them and lose to the earlier hours.
  Lines log;
  for (int hour = 0; hour <= 10; ++hour) {
    // The minutes differ so that no two lines of the log share a stamp.
    for (int i = 0; i < 3; ++i) log.push_back(Connect("Thu", 6, hour, i, "QX9AB"));
  }
  for (int i = 0; i < 5; ++i) log.push_back(Connect("Fri", 7, 23, i, "QX9AB"));
  WriteLog(log);
  Lines stations = AfterChart(Report());
  // Eleven lines of the weekday section and three for the single station. Thursday's 33 is 11
  // hours times 3 connects.
  ASSERT_EQ(stations.size(), 14u);
  EXPECT_EQ(stations[11], "QX9AB  -- (S)-0 (M)-0 (T)-0 (W)-0 (T)-33 (F)-5 (S)-0 \\");
  EXPECT_EQ(stations[12], "Likely Hours to connect .....   23  0  1  2  3  4  5  6  7  8  ");
}

TEST_F(ConhistTest, ConnectLinesOutsideTheTablesCountWhereTheyFit) {
  WriteLog({
      LogLine("Sat", 1, 12, 0, "BBS -3"),    // no call sign: the chart only
      LogLine("Sat", 1, 12, 1, "BBS "),      // no call sign at all
      "Xyz Jun  1 13:00:00 2024 BBS QX9AB",  // no weekday
      "Sat Jun  1 25:00:00 2024 BBS QX9AB",  // no hour: not in the chart
      "Sat Jun xx 14:00:00 2024 BBS QX9AB",  // no day: chart row 0
  });
  Report();
  // Each part of a stamp is counted on its own. The lines without a weekday and with hour 25 give
  // day 1 its two counts; the lines at 13 and 14 give the hours; the lines with hour 25 and day xx
  // give Saturday its two. Both lines without a call sign go to chart cell 1 * 24 + 12 and create
  // no record.
  EXPECT_EQ(
      HistoryLines(),
      (Lines{"Sat Jun xx 14:00:00 2024", "2",
             ChartLine({{1 * 24 + 12, 2}, {1 * 24 + 13, 1}, {0 * 24 + 14, 1}}),
             RecordLine("QX9AB ", {{1, 2}}, {{13, 1}, {14, 1}}, {{7, 2}}), kEndRecordAsCreated}));
}

TEST_F(ConhistTest, ShortLastLineKeepsTheStampOfTheLastFullLine) {
  // A stamp of three characters or fewer would make the next run start the history anew.
  const Lines log = {LogLine("Sat", 1, 11, 0, "MSGIN QX9AB 1 P QK0QVX"),
                     Connect("Sat", 1, 12, 0, "QX9AB"), "", "ab"};
  WriteLog(log);
  Report();
  Lines first = HistoryLines();
  EXPECT_EQ(first[0], "Sat Jun  1 12:00:00 2024");
  Report();
  Lines second = HistoryLines();
  // One station makes five lines. The second run must find the stamp again and leave the connect
  // at one, neither counting it twice nor starting afresh.
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[0], first[0]);
  EXPECT_EQ(second[3], RecordLine("QX9AB ", {{1, 1}}, {{12, 1}}, {{7, 1}}));
}

TEST_F(ConhistTest, StationConnectingWhileTheLogIsReadIsCountedOnce) {
  // The run reads the log while the BBS writes the connect of 23:59: the line stands
  // there without its line end. It is neither counted nor the stamp; the next run,
  // after the BBS has finished it, counts it once.
  const std::string late = Connect("Sun", 30, 23, 59, "QM2XY");
  const std::string whole = testkit::DosText({late});
  WriteLog(kFirstLog);
  const std::string log = testkit::ReadFile(dir_ / "msys.log");
  // The cut also takes the last two letters of the call, so the log ends in "BBS QM2". Counting
  // that line would create a station QM2.
  testkit::WriteFile(dir_ / "msys.log", log + whole.substr(0, late.size() - 2));
  Report();
  EXPECT_EQ(HistoryLines()[0], "Sun Jun 30 08:10:00 2024");
  testkit::WriteFile(dir_ / "msys.log", log + whole);
  // The first of these runs counts the finished line and the second must add nothing, so each
  // QM2XY count stays at one.
  Report();
  Report();
  const Lines history = HistoryLines();
  EXPECT_EQ(history[0], "Sun Jun 30 23:59:00 2024");
  ASSERT_EQ(history.size(), 6u);
  EXPECT_EQ(history[3],
            RecordLine("QX9AB ", {{29, 1}, {30, 1}}, {{8, 1}, {21, 1}}, {{1, 1}, {7, 1}}));
  EXPECT_EQ(history[4],
            RecordLine("QM2XY ", {{29, 1}, {30, 1}}, {{22, 1}, {23, 1}}, {{1, 1}, {7, 1}}));
}

TEST_F(ConhistTest, FullTableTurnsNewStationsAwayAndSaysSo) {
  // QB100 to QB198 fill all 99 places. After that come two unknown stations and QB150, which is in
  // the table and must still be counted.
  Lines log;
  for (int i = 0; i < 99; ++i)
    log.push_back(Connect("Sun", 2, 3, 0, "QB" + std::to_string(100 + i)));
  log.push_back(Connect("Sun", 2, 4, 0, "QA1"));
  log.push_back(Connect("Sun", 2, 4, 1, "QZ9-1"));
  log.push_back(Connect("Sun", 2, 4, 2, "QA1"));
  log.push_back(Connect("Sun", 2, 4, 3, "QB150"));
  WriteLog(log);
  testkit::RunResult result = Conhist({"report.txt"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.OutLines(),
            (Lines{"Station table full (99 stations); connects counted in the chart only:",
                   "  QA1    2 connects", "  QZ9    1 connect"}));
  Lines history = HistoryLines();
  ASSERT_EQ(history.size(), 103u);
  EXPECT_EQ(history[1], "100");
  // The chart takes the connects that were turned away as well: hour 4 holds two of QA1, one of
  // QZ9 and one of QB150.
  EXPECT_EQ(history[2], ChartLine({{2 * 24 + 3, 99}, {2 * 24 + 4, 4}}));
  // Records descend from QB198 at index 3, so QB150 stands 198 - 150 = 48 lines further on.
  EXPECT_EQ(history[3 + 48], RecordLine("QB150 ", {{2, 2}}, {{3, 1}, {4, 1}}, {{1, 2}}));
  EXPECT_EQ(history[102], kEndRecordAsCreated);
}

// One way of calling Purge and what remains of the first run afterwards. The flags speak of the
// earlier connect only; this run's connects are counted in each case.
struct PurgeCase {
  const char* name;
  std::string word;  // empty: no third parameter
  Lines messages;    // after the purging line and its empty line
  bool weekdays_kept, hours_kept, chart_kept, stations_kept;
};

// Named, so that gtest does not print the case's bytes, padding included.
void PrintTo(const PurgeCase& c, std::ostream* os) {
  *os << c.name;
}

class ConhistPurgeTest : public ConhistTest, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(ConhistPurgeTest, ErasesWhatTheWordNamesThenCountsThisRun) {
  const PurgeCase& c = GetParam();
  const std::string older = LogLine("Sat", 1, 11, 0, "MSGIN QX9AB 1 P QK0QVX");
  WriteLog({older, Connect("Sat", 1, 12, 0, "QX9AB")});
  Report();
  // This run's connects, a new station and the known one on Sunday the 2nd at 13:00,
  // are counted after the erasure.
  WriteLog({older, Connect("Sat", 1, 12, 0, "QX9AB"), Connect("Sun", 2, 13, 0, "QA1"),
            Connect("Sun", 2, 13, 5, "QX9AB")});
  Lines args = {"report.txt", "Purge"};
  if (!c.word.empty())
    args.push_back(c.word);
  // Follows the word as a fourth parameter, which must change nothing; with an empty word it takes
  // the third place instead.
  args.push_back("ignored");
  testkit::RunResult result = Conhist(args);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.OutLines(),
            Concat({"Purging data from the existing arrays, standby.......", ""}, c.messages));

  Lines history = HistoryLines();
  // The length is the same in each case, because QX9AB connects again in this run and gets a
  // record even after its old one was erased.
  ASSERT_EQ(history.size(), 6u);
  Counts chart = {{2 * 24 + 13, 2}};
  if (c.chart_kept)
    chart[1 * 24 + 12] = 1;
  EXPECT_EQ(history[2], ChartLine(chart));
  Counts days = {{2, 1}}, hours = {{13, 1}}, weekdays = {{1, 1}};
  // The earlier day count depends on the station record alone, since no word erases days by
  // themselves. Hours and weekdays need both the record and their own flag.
  if (c.stations_kept)
    days[1] = 1;
  if (c.stations_kept && c.hours_kept)
    hours[12] = 1;
  if (c.stations_kept && c.weekdays_kept)
    weekdays[7] = 1;
  EXPECT_EQ(history[3], RecordLine("QX9AB ", days, hours, weekdays));
  EXPECT_EQ(history[4], RecordLine("QA1   ", {{2, 1}}, {{13, 1}}, {{1, 1}}));
  // Erasing the users sets up a new table, so its end record has no call sign; otherwise the one
  // read from the file is written back.
  EXPECT_EQ(history[5], c.stations_kept ? kEndRecordReadBack : kEndRecordAsCreated);
}

// GoogleTest accepts only unique names of letters, digits and underscores here. The case WrongWord
// shows that the words are matched with their capitals: "hour" erases nothing.
INSTANTIATE_TEST_SUITE_P(
    Words, ConhistPurgeTest,
    ::testing::Values(
        PurgeCase{"User",
                  "User",
                  {"ERASING all user data:                                    CALLSIGNS",
                   "                                                           DAY INFO",
                   "                                                          HOUR INFO",
                   "                                                       WEEKDAY INFO"},
                  false,
                  false,
                  true,
                  false},
        PurgeCase{"Week", "Week", {"ERASING WEEKDAY CONNECT DATA"}, false, true, true, true},
        PurgeCase{"Hour", "Hour", {"ERASING HOURLY CONNECT DATA"}, true, false, true, true},
        PurgeCase{"Chart", "Chart", {"ERASING CHART INFORMATION"}, true, true, false, true},
        PurgeCase{"WrongWord", "hour", {}, true, true, true, true},
        PurgeCase{"NoWord", "", {}, true, true, true, true}),
    [](const ::testing::TestParamInfo<PurgeCase>& param) { return param.param.name; });

TEST_F(ConhistTest, CommandLineAndLogProblemsEndWithCode3AndCreateNothing) {
  const Lines kNoLog = {"You must have MSYS.LOG in the directory or you must give a ",
                        "filespec of some other msys log file as the second command",
                        "line parameter."};
  struct Case {
    const char* name;
    Lines args;
    Lines console;
  };
  const Case cases[] = {
      {"no parameter",
       {},
       {"You must specify output file on the command line.",
        "Example:  kqtr.exe \\msys\\mail\\msg100.dat.  -- QK0QVX"}},
      {"no msys.log", {"report.txt"}, kNoLog},
      {"Purge without msys.log", {"report.txt", "Purge", "User"}, kNoLog},
      {"purge in small letters is a log name", {"report.txt", "purge", "User"}, kNoLog},
      {"named log missing", {"report.txt", "other.log"}, kNoLog},
  };
  // The cases share one directory that stays empty, so a file created by one of them would make
  // the later checks fail too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::RunResult result = Conhist(c.args);
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.ErrLines(), c.console);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(Has("report.txt"));
    EXPECT_FALSE(Has(kHistory));
  }
}

TEST_F(ConhistTest, OutputOverTheLogOrTheHistoryIsRefused) {
  WriteLog({Connect("Sat", 1, 12, 0, "QX9AB")});
  const std::string log_text = testkit::ReadFile(dir_ / "msys.log");
  // Links and other spellings too: the files are told apart by device and inode, and a
  // history that does not exist yet by the entry that creating it would make.
  std::filesystem::create_symlink("msys.log", dir_ / "loglink");
  std::filesystem::create_hard_link(dir_ / "msys.log", dir_ / "hard.log");
  // This link points to a file that does not exist yet; writing through it would create the
  // history.
  std::filesystem::create_symlink("mconhist.qvx", dir_ / "histlink");
  for (const std::string output :
       {"msys.log", "MSYS.LOG", "./msys.log", "MConHist.qvx", "loglink", "hard.log", "histlink"}) {
    SCOPED_TRACE(output);
    testkit::RunResult result = Conhist({output});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.ErrLines(),
              Lines{"The output file must not be the log file or mconhist.qvx."});
    // The bytes are compared after each attempt, since opening the log for output could already
    // have emptied it before the refusal.
    EXPECT_EQ(testkit::ReadFile(dir_ / "msys.log"), log_text);
    EXPECT_FALSE(Has(kHistory));
  }
}

TEST_F(ConhistTest, DamagedHistoryIsReportedAndKept) {
  WriteLog({Connect("Sat", 1, 12, 0, "QX9AB")});
  const std::string chart = ChartLine({}) + "\r\n";
  const std::string end = kEndRecordReadBack + "\r\n";
  struct Case {
    const char* name;
    std::string history;
    std::string report;
  };
  // The record count includes the end record, so 0 is impossible. In the second case the stamp has
  // three characters although the count promises a station, and in the third the chart breaks off
  // at a word.
  const Case cases[] = {
      {"record count 0", "Fri May 31 10:00:00 2024\r\n0\r\n" + chart + end,
       "Runtime error 106 at read mconhist.qvx, record count 0 outside 1 to 100."},
      {"first line cut short", "Fri\r\n2\r\n" + chart + "QX9AB " + end + end,
       "Runtime error 106 at read mconhist.qvx, line 1 too short for 2 records."},
      {"text for a count", "Fri May 31 10:00:00 2024\r\n1\r\n0 0 zero\r\n" + end,
       "Runtime error 106 at read number mconhist.qvx."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHistory(c.history);
    testkit::RunResult result = Conhist({"report.txt"});
    // The exit code equals the number in the runtime error message.
    EXPECT_EQ(result.exit_code, 106);
    EXPECT_EQ(result.ErrLines(), Lines{c.report});
    EXPECT_EQ(HistoryText(), c.history);
  }
}

TEST_F(ConhistTest, EmptyHistoryLeftByAnInterruptedRunIsNew) {
  WriteHistory("");
  WriteLog({Connect("Sat", 1, 12, 0, "QX9AB")});
  Report();
  Lines history = HistoryLines();
  ASSERT_EQ(history.size(), 5u);
  // The new station and the end record, as if there had been no history file.
  EXPECT_EQ(history[1], "2");
  EXPECT_EQ(history[4], kEndRecordAsCreated);
}

TEST_F(ConhistTest, FailingWriteLeavesTheOldHistoryAndReport) {
  WriteLog({Connect("Sat", 1, 12, 0, "QX9AB")});
  Report();
  const std::string history = HistoryText();
  const std::string report = testkit::ReadFile(dir_ / "report.txt");
  WriteLog({Connect("Sat", 1, 12, 0, "QX9AB"), Connect("Sat", 1, 13, 0, "QX8CD")});
  // Files may not grow past 512 bytes: neither the new report nor the new history can be
  // written.
  testkit::RunResult result = testkit::Run(
      testkit::RunSpec{.program = "/bin/sh",
                       .args = {"-c", "ulimit -f 1 && trap '' XFSZ && exec \"$0\" report.txt",
                                testkit::ProgramPath("conhist").string()},
                       .cwd = dir_.path(),
                       .env = {{"DOS_ROOT", dir_.path().string()}}});
  EXPECT_EQ(result.exit_code, 101) << result.err;
  EXPECT_EQ(HistoryText(), history);
  EXPECT_EQ(testkit::ReadFile(dir_ / "report.txt"), report);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    names.push_back(entry.path().filename().string());
  // The directory iterator promises no order. The exact list proves that the failed run left no
  // extra file behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"mconhist.qvx", "msys.log", "report.txt"}));
}

}  // namespace
