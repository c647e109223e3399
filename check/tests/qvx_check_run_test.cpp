// qvx-check as a monitoring system runs it: every state of every check on crafted
// stations under a fixed clock, the answers to a wrong command line, and the time limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Every case runs at this moment, in UTC unless it says otherwise.
constexpr const char* kNow = "2026-12-31 12:00:00";
// The same instant as kNow: the stamps are computed from this number while the program's clock is
// set from kNow, so change both together or the ages in the cases shift.
constexpr std::int64_t kNowSeconds = 1798718400;  // 2026-12-31 12:00:00 UTC
constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

// The log's time stamp (columns 1 to 24) of the instant `ago` seconds before now, in UTC.
std::string Stamp(std::int64_t ago) {
  // A negative `ago` gives a stamp in the future, which the clock-slack cases use. The day comes
  // out with a leading zero, so a stamp with a blank before the day has to be written by hand.
  const time_t at = static_cast<time_t>(kNowSeconds - ago);
  struct tm utc {};
  gmtime_r(&at, &utc);
  char text[32];
  strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &utc);
  return text;
}

// A log line: the stamp, a blank and the event from column 26.
std::string Line(std::int64_t ago, const std::string& event) {
  // The stamp fills columns 1 to 24 and the blank column 25, so the event starts exactly where the
  // checks look for its keyword. A second blank would move it to column 27, where it is no longer
  // recognised.
  return Stamp(ago) + " " + event;
}

std::string Log(const std::vector<std::string>& lines) {
  // Gives complete lines. A case that wants an unfinished last line adds a bare Line() behind the
  // result.
  return testkit::DosText(lines);
}

// One run and what it must answer. An empty `perf` means that the performance data is not
// compared, not that there must be none. In `status` and `args` the thresholds and ages belong
// together: changing one moves the case to another state.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string file;  // the bytes of the station's \msys\msys.log, or of its last-run
  int exit_code;
  std::string status;     // the status line up to its performance data; {dir} for the station
  std::string perf = {};  // the performance data, when the case looks at it
};

// Where a case's file is put and the clock that the program sees. `now` is wall time in `tz`:
// 03:30 with Europe/Berlin in October means 02:30 UTC. The defaults put the file where the log
// check looks when no --log is given.
struct Station {
  std::string file_name = "msys/msys.log";
  std::string tz = "UTC";
  const char* now = kNow;
};

testkit::RunResult RunAt(const testkit::ScratchDir& dir, const std::vector<std::string>& args,
                         const Station& station) {
  // DOS_ROOT makes the scratch directory drive C, so the default DOS names of the log and the
  // record lead into it. It is the working directory as well, so a relative --file name is looked
  // for there too.
  return testkit::Run({.program = "qvx-check",
                       .args = args,
                       .cwd = dir.path(),
                       .env = {{"DOS_ROOT", dir.path().string()}, {"TZ", station.tz}},
                       .fake_time = station.now});
}

// Replaces until no "{dir}" is left; 5 is the length of that mark. The loop ends because the path
// put in does not itself contain the mark.
std::string WithDir(std::string text, const testkit::ScratchDir& dir) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;)
    text.replace(at, 5, dir.path().string());
  return text;
}

// Runs each case on a station of its own: one status line, the state as exit code.
void RunCases(const std::vector<Case>& cases, const Station& station = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so that no file of an earlier case can be counted or read by
    // a later one.
    testkit::ScratchDir dir;
    testkit::WriteFile(dir / station.file_name, c.file);
    auto run = RunAt(dir, c.args, station);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, "");
    const auto lines = run.OutLines();
    // A failure here leaves RunCases, so the cases behind it in the list do not run, while the
    // calling test goes on with its next statement. The check guards lines[0] below, which would
    // not exist for empty output.
    ASSERT_EQ(lines.size(), 1u) << run.out;
    // Without performance data `bar` is npos and the substr below takes the whole line as status.
    // This works only because no expected status holds " | " itself.
    const size_t bar = lines[0].find(" | ");
    EXPECT_EQ(lines[0].substr(0, bar), WithDir(c.status, dir));
    if (!c.perf.empty()) {
      // 3 skips the " | ". When the bar is missing the comparison is made with an empty text, so
      // the case fails with a readable difference instead of an exception from substr.
      EXPECT_EQ(bar == std::string::npos ? "" : lines[0].substr(bar + 3), c.perf);
    }
    // A reader: the station holds its one file as it was, and nothing beside it.
    EXPECT_EQ(testkit::ReadFile(dir / station.file_name), c.file);
    // Only regular files count, since the directories above the station's file are expected. A
    // lock, cache or state file left behind by the program would make this 2.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
      entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u);
  }
}

class QvxCheck : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running. Without a fixed clock the ages in the
    // cases would be counted from the real time and the states would come out wrong.
    if (!testkit::HaveFakeTime())
      GTEST_SKIP() << "faketime is not installed";
  }
};

TEST_F(QvxCheck, LogAgeOfTheLastCompleteLine) {
  const std::vector<std::string> args = {"log", "-w", "30m", "-c", "2h"};
  // The background for most cases: its newest line is 4 hours old, hence critical. When a case
  // adds something that must not count as a line, the answer stays at "4 h 0 min"; were it
  // counted, the state would turn to OK.
  const std::string old = Log({Line(5 * kHour, "BBS QX1AB"), Line(4 * kHour, "BYE QX1AB")});
  // Each damaged stamp breaks one part: the weekday name, the day, the year or the hour. All of
  // them read 11:59 or thereabouts, so accepting one would change the age. A stamp 30 seconds
  // ahead is within the 60 seconds of slack and becomes age 0, while one 2 hours ahead is UNKNOWN.
  // A Ctrl-Z behind text completes that line, but alone after the last line end it adds no line
  // with a stamp. In the last case the directory is found as msys although it was typed in
  // capitals, and the missing file keeps the name as typed.
  RunCases({
      {"fresh", args, old + Log({Line(10 * kMinute + 5, "MSGIN QX2CD 1 2")}), 0,
       "QVX LOG OK - last line 10 min ago"},
      {"warning", args, old + Log({Line(47 * kMinute + 30, "BBS QX2CD")}), 1,
       "QVX LOG WARNING - last line 47 min ago"},
      {"critical", args, old, 2, "QVX LOG CRITICAL - last line 4 h 0 min ago"},
      {"a line without its line end is not one yet", args, old + Line(kMinute, "BBS QX2CD"), 2,
       "QVX LOG CRITICAL - last line 4 h 0 min ago"},
      {"lone line feeds end lines too", args,
       Line(3 * kHour, "BBS QX1AB") + "\n" + Line(90, "BBS QX2CD") + "\n", 0,
       "QVX LOG OK - last line 90 s ago"},
      {"a Ctrl-Z ends the last line", args, old + Line(20, "BBS QX2CD") + "\x1a", 0,
       "QVX LOG OK - last line 20 s ago"},
      {"the DOS end mark after the last line", args, old + "\x1a", 2,
       "QVX LOG CRITICAL - last line 4 h 0 min ago"},
      {"lines without a stamp are passed over", args,
       old + Log({"", "*** checksum error ***", "Xyz Dec 31 11:59:00 2026 BBS QX2CD",
                  "Thu Dec 32 11:59:00 2026 BBS QX2CD", "Thu Dec 31 11:59:00 20x6 BBS QX2CD",
                  "Thu Dec 31 24:00:00 2026 BBS QX2CD"}),
       2, "QVX LOG CRITICAL - last line 4 h 0 min ago"},
      {"a day below 10 with a blank", args, Log({"Thu Dec  3 12:00:00 2026 BBS QX1AB"}), 2,
       "QVX LOG CRITICAL - last line 28 d 0 h ago"},
      {"the year of the stamp counts", args, Log({"Wed Dec 31 11:00:00 2025 BBS QX1AB"}), 2,
       "QVX LOG CRITICAL - last line 365 d 1 h ago"},
      {"a stamp a few seconds ahead is now", args, old + Log({Line(-30, "BBS QX2CD")}), 0,
       "QVX LOG OK - last line 0 s ago"},
      {"a stamp in the future", args, old + Log({Line(-2 * kHour, "BBS QX2CD")}), 3,
       "QVX LOG UNKNOWN - the last line of {dir}/msys/msys.log is stamped 2 h 0 min in the "
       "future: the clocks of the BBS and of this host disagree"},
      {"no usable line", args, Log({"garbage", "more garbage"}) + Line(0, "BBS QX1AB"), 3,
       "QVX LOG UNKNOWN - no complete line with a time stamp in {dir}/msys/msys.log"},
      {"an empty log", args, "", 3,
       "QVX LOG UNKNOWN - no complete line with a time stamp in {dir}/msys/msys.log"},
      {"another log",
       {"log", "-w", "30m", "-c", "2h", "--log", "\\MSYS\\OTHER.LOG"},
       old,
       3,
       "QVX LOG UNKNOWN - cannot read the log {dir}/msys/OTHER.LOG: No such file or directory"},
  });
}

TEST_F(QvxCheck, LogAgePerformanceDataInSeconds) {
  // "@" alerts inside the range: 180 seconds lie between 60 and 1800, so -w alerts. "~:1h" has no
  // lower end and alerts only above 3600, so -c does not. The performance data keeps the form of
  // each range but turns its units into seconds.
  RunCases({{"ranges as given, in seconds",
             {"log", "-w", "@1m:30m", "-c", "~:1h"},
             Log({Line(3 * kMinute, "BBS QX1AB")}),
             1,
             "QVX LOG WARNING - last line 3 min ago",
             "age=180s;@60:1800;~:3600;0"}});
}

// Log stamps are local time: across the night the clocks go back, a stamp of the repeated
// hour is read as the later of its two instants that is not after now.
TEST_F(QvxCheck, LogStampsAreLocalTime) {
  // Without the zone data the C library would fall back to UTC, and the cases would fail for a
  // reason that has nothing to do with the program.
  if (!testkit::Exists("/usr/share/zoneinfo/Europe/Berlin"))
    GTEST_SKIP() << "the time zones are not installed (Debian package tzdata)";
  // 90 minutes tell the two readings of 02:20 apart: the later one is 70 minutes old and OK, the
  // earlier one 130 minutes and a warning. For 01:30, still summer time, the age is exactly 3
  // hours. It stays a warning because a limit alerts only above its value.
  const std::vector<std::string> args = {"log", "-w", "90m", "-c", "3h"};
  // 03:30 CET is 02:30 UTC; 02:20 was 00:20 UTC (CEST) and again 01:20 UTC (CET).
  RunCases({{"the repeated hour", args, Log({"Sun Oct 25 02:20:00 2026 BBS QX1AB"}), 0,
             "QVX LOG OK - last line 70 min ago"},
            {"before the change", args, Log({"Sun Oct 25 01:30:00 2026 BBS QX1AB"}), 1,
             "QVX LOG WARNING - last line 3 h 0 min ago"}},
           {.tz = "Europe/Berlin", .now = "2026-10-25 03:30:00"});
  // The skipped hour: 02:30 does not exist on 29 March; it reads with the offset before.
  RunCases({{"the skipped hour", args, Log({"Sun Mar 29 02:30:00 2026 BBS QX1AB"}), 0,
             "QVX LOG OK - last line 30 min ago"}},
           {.tz = "Europe/Berlin", .now = "2026-03-29 04:00:00"});
}

// A forward to another station every minute for ten days, with a forward to QX1AB at
// its start: a walk back stops once the hours it has read are critical on their own (it
// looks at how far back it is every 1024 lines, here 17 h 4 min).
std::string LongLogWithoutQx1ab() {
  std::vector<std::string> lines = {Line(10 * kDay + kMinute, "MSGFWD QX1AB 1 P")};
  for (int minute = 10 * 24 * 60; minute > 0; --minute)
    lines.push_back(Line(minute * kMinute, "MSGFWD QX2CD 2 P"));
  return Log(lines);
}

TEST_F(QvxCheck, ForwardToPartners) {
  // Asked for without a station number, the call matches with any number, so a forward to qx1ab-2
  // counts. "QX1AB-2" in a later case matches that number alone; otherwise the forward to QX1AB-3
  // a minute ago would turn its warning into OK.
  const std::vector<std::string> to_qx1ab = {"forward", "-w", "1h", "-c", "6h", "--to", "QX1AB"};
  // The line two days old shows that the log reaches back further than the critical 6 hours. The
  // forward 3 hours ago lies between the limits of 1 and 6 hours.
  const std::string day =
      Log({Line(2 * kDay, "BBS QX0AA"), Line(3 * kHour, "MSGFWD QX1AB 101 B$")});
  // Finding no forward has two outcomes. If the log or the part read covers more than the critical
  // time, the covered time is a lower bound for the age and the state is CRITICAL: 2 days give
  // age=172800s. If it covers less, as with 2 hours against 6, nothing is proved; the state is
  // UNKNOWN and the age U, even though 2 hours exceed the warning limit. With several partners
  // each age gets a label with its call, while a single one, or one named twice in different case,
  // keeps the plain label.
  RunCases({
      {"ok, with a station number and in small letters", to_qx1ab,
       day + Log({Line(10 * kMinute, "MSGFWD qx1ab-2 102 P")}), 0,
       "QVX FORWARD OK - last forward to QX1AB 10 min ago", "age=600s;3600;21600;0"},
      {"warning", to_qx1ab, day, 1, "QVX FORWARD WARNING - last forward to QX1AB 3 h 0 min ago"},
      {"critical: other calls and other events are no forward to QX1AB", to_qx1ab,
       Log({Line(2 * kDay, "BBS QX0AA"), Line(7 * kHour, "MSGFWD QX1AB 1 P"),
            Line(2 * kHour, "MSGFWD QX1ABC 2 P"), Line(kHour, "MSGFWD QX1A 3 P"),
            Line(30 * kMinute, "MSGIN  QX1AB 4 P MSGFWD QX1AB"),
            Line(20 * kMinute, "BBS QX1AB MSGFWD QX1AB"),
            Stamp(10 * kMinute) + "  MSGFWD QX1AB 5 P"}),
       2, "QVX FORWARD CRITICAL - last forward to QX1AB 7 h 0 min ago"},
      {"a station number asked for is that one only",
       {"forward", "-w", "1h", "-c", "6h", "--to", "QX1AB-2"},
       Log({Line(2 * kHour, "MSGFWD QX1AB-2 1 P"), Line(kMinute, "MSGFWD QX1AB-3 1 P")}),
       1,
       "QVX FORWARD WARNING - last forward to QX1AB-2 2 h 0 min ago"},
      {"to anyone",
       {"forward", "-w", "1h", "-c", "6h"},
       day + Log({Line(5 * kMinute, "MSGFWD QX7XY 9 T"), Line(kMinute, "BBS QX1AB")}),
       0,
       "QVX FORWARD OK - last forward 5 min ago, to QX7XY"},
      {"a forward line cut short after its keyword",
       {"forward", "-w", "1h", "-c", "6h"},
       Log({Line(5 * kMinute, "MSGFWD")}),
       0,
       "QVX FORWARD OK - last forward 5 min ago"},
      {"a call from a damaged log cannot break the status line",
       {"forward", "-w", "1h", "-c", "6h"},
       Log({Line(5 * kMinute, "MSGFWD QX7|XY\x1b[2J\x07 9 T")}),
       0,
       "QVX FORWARD OK - last forward 5 min ago, to QX7?XY?[2J?",
       "age=300s;3600;21600;0"},
      {"none in a log longer than the critical time", to_qx1ab,
       Log({Line(2 * kDay, "BBS QX0AA"), Line(kMinute, "MSGFWD QX2CD 1 P")}), 2,
       "QVX FORWARD CRITICAL - no forward to QX1AB in the log, which begins 2 d 0 h ago",
       "age=172800s;3600;21600;0"},
      {"none in the hours read back, however long the log", to_qx1ab, LongLogWithoutQx1ab(), 2,
       "QVX FORWARD CRITICAL - no forward to QX1AB in the last 17 h 4 min",
       "age=61440s;3600;21600;0"},
      {"none in a shorter log", to_qx1ab, Log({Line(2 * kHour, "BBS QX0AA")}), 3,
       "QVX FORWARD UNKNOWN - no forward to QX1AB in the log, which begins 2 h 0 min ago",
       "age=U;3600;21600;0"},
      {"each partner on its own, the worst state wins",
       {"forward", "-w", "1h", "-c", "6h", "--to", "QX1AB", "--to", "qx2cd"},
       Log({Line(8 * kHour, "MSGFWD QX2CD 7 P"), Line(3 * kHour, "MSGFWD QX1AB 8 P")}),
       2,
       "QVX FORWARD CRITICAL - last forward to QX1AB 3 h 0 min ago; last forward to QX2CD 8 h 0 "
       "min ago",
       "age_QX1AB=10800s;3600;21600;0 age_QX2CD=28800s;3600;21600;0"},
      {"a partner named twice is checked once",
       {"forward", "-w", "1h", "-c", "6h", "--to", "QX1AB", "--to", "qx1ab"},
       Log({Line(3 * kHour, "MSGFWD QX1AB 8 P")}),
       1,
       "QVX FORWARD WARNING - last forward to QX1AB 3 h 0 min ago",
       "age=10800s;3600;21600;0"},
  });
}

TEST_F(QvxCheck, ConnectsInTheWindow) {
  // A bare number is a minimum here, unlike a bare time, which is a maximum: 5 becomes "5:" and
  // alerts below 5. So 6 connects are OK, 3 a warning and 1 critical, being below 2.
  const std::vector<std::string> args = {"connects", "-w", "5", "-c", "2", "--window", "6h"};
  // One connect outside even a day's window and two between 6 and 24 hours back. The 6-hour cases
  // must leave out all three, the one-day cases must count two of them: with(1) gives 3 connects
  // and with(4) gives 6.
  std::vector<std::string> lines = {Line(3 * kDay, "BBS QX0AA"), Line(7 * kHour, "BBS QX0AA"),
                                    Line(7 * kHour, "BBS QX0AA")};
  // The connects start 5 hours ago and follow at one-minute steps, each with its BYE one second
  // later, so the log stays in order of time. The BYE lines must not add to the count.
  auto with = [&](int connects) {
    std::vector<std::string> all = lines;
    for (int i = 0; i < connects; ++i) {
      all.push_back(Line(5 * kHour - i * kMinute, "BBS QX1AB-" + std::to_string(i)));
      all.push_back(Line(5 * kHour - i * kMinute - 1, "BYE QX1AB"));
    }
    // BBS at the end of a MSGIN line is no connect, because only the keyword at the start of the
    // event counts.
    all.push_back(Line(kMinute, "MSGIN QX1AB 1 P BBS"));
    return Log(all);
  };
  // A log that begins within the window can show too few connects simply for being short. Two in 2
  // hours would be a warning against the minimum of 5, but the answer for 6 hours is UNKNOWN.
  // "@0:0" alerts only when the count is exactly 0, so 3 connects pass it.
  RunCases({
      {"ok", args, with(6), 0, "QVX CONNECTS OK - 6 connects in the last 6 h",
       "connects=6;5:;2:;0"},
      {"warning", args, with(3), 1, "QVX CONNECTS WARNING - 3 connects in the last 6 h"},
      {"critical", args, with(1), 2, "QVX CONNECTS CRITICAL - 1 connect in the last 6 h"},
      {"ranges as written",
       {"connects", "-w", "~:10", "-c", "@0:0", "--window", "1d"},
       with(1),
       0,
       "QVX CONNECTS OK - 3 connects in the last 24 h",
       "connects=3;~:10;@0:0;0"},
      {"a log begun within the window", args,
       Log({Line(2 * kHour, "BBS QX1AB"), Line(kHour, "BBS QX2CD")}), 3,
       "QVX CONNECTS UNKNOWN - 2 connects in the last 6 h, but the log begins only 2 h 0 min "
       "ago"},
      {"the default window is a day",
       {"connects", "-w", "7", "-c", "3"},
       with(4),
       1,
       "QVX CONNECTS WARNING - 6 connects in the last 24 h"},
  });
}

TEST_F(QvxCheck, BatchLastRun) {
  // The limits appear in the performance data as 90000 and 176400 seconds. The age counts from the
  // finished time, not from the start.
  const std::vector<std::string> args = {"batch", "-w", "25h", "-c", "49h"};
  // The run finished at 01:10:04 UTC, which is 10 h 49 min 56 s or 38996 seconds before noon, and
  // took 4 seconds. In a step line the exit code comes first and the seconds second, so "q7files 0
  // 3" is a success that took 3 seconds.
  const std::string good =
      "started 2026-12-31T02:10:00+01:00\nfinished 2026-12-31T02:10:04+01:00\n"
      "kqtr 0 1\nconhist 0 0\nq7files 0 3\n";
  const std::string name = "{dir}/msys/reports/last-run";
  RunCases(
      {
          {"ok", args, good, 0, "QVX BATCH OK - last run 10 h 49 min ago, 3 steps, none failed",
           "age=38996s;90000;176400;0 failed=0;;;0 duration=4s;;;0"},
          {"old", args, "started 2026-12-30T06:00:00Z\nfinished 2026-12-30T06:00:10Z\nkqtr 0 1\n",
           1, "QVX BATCH WARNING - last run 29 h 59 min ago, 1 step, none failed"},
          {"older", args, "started 2026-12-29T06:00:00-0100\nfinished 2026-12-29T06:00:10-0100\n",
           2, "QVX BATCH CRITICAL - last run 2 d 4 h ago, no step ran"},
          {"a failed step, named", args,
           "started 2026-12-31T02:10:00+01:00\nfinished 2026-12-31T02:10:04+01:00\n"
           "kqtr 0 1\nq7files 1 3\nbullist 0 0\n",
           2, "QVX BATCH CRITICAL - step q7files (exit 1) failed; last run 10 h 49 min ago",
           "age=38996s;90000;176400;0 failed=1;;;0 duration=4s;;;0"},
          {"two", args,
           "started 2026-12-31T02:10:00+01:00\nfinished 2026-12-31T02:10:04+01:00\n"
           "kqtr 32 1\nq7files 1 3\n",
           2,
           "QVX BATCH CRITICAL - steps kqtr (exit 32), q7files (exit 1) failed; last run 10 h "
           "49 min ago"},
          {"step names cannot break the status line", args,
           "started 2026-12-31T02:10:00+01:00\nfinished 2026-12-31T02:10:04+01:00\n"
           "q7|files 1 3\nx\ry 1 1\n",
           2,
           "QVX BATCH CRITICAL - steps q7?files (exit 1), x y (exit 1) failed; last run 10 h 49 "
           "min ago",
           "age=38996s;90000;176400;0 failed=2;;;0 duration=4s;;;0"},
          {"no finished time", args, "started 2026-12-31T02:10:00+01:00\nkqtr 0 1\n", 3,
           "QVX BATCH UNKNOWN - " + name + " is no record of a run: no finished time"},
          {"a bad line", args, good + "gridmap zero 1\n", 3,
           "QVX BATCH UNKNOWN - " + name +
               " is no record of a run: line 6 is neither a time nor a step (name, exit code, "
               "seconds)"},
          {"a bad time", args, "started 2026-12-31 02:10\nfinished 2026-12-31T02:10:04Z\n", 3,
           "QVX BATCH UNKNOWN - " + name +
               " is no record of a run: line 1 holds no time of the form "
               "2026-12-31T02:10:00+01:00"},
          {"in the future", args, "started 2027-01-01T02:10:00Z\nfinished 2027-01-01T02:10:04Z\n",
           3,
           "QVX BATCH UNKNOWN - the last run in " + name +
               " finished 14 h 10 min in the future: the clocks disagree"},
      },
      {.file_name = "msys/reports/last-run"});
  // The default station writes the case's bytes to msys.log, so there is no last-run and not even
  // a reports directory. The second case holds a valid record in that file, yet must fail, because
  // --file names another one.
  RunCases({{"missing", args, "", 3,
             "QVX BATCH UNKNOWN - cannot read {dir}/msys/reports/last-run: No such file or "
             "directory"},
            {"named",
             {"batch", "-w", "25h", "-c", "49h", "--file", "elsewhere"},
             good,
             3,
             "QVX BATCH UNKNOWN - cannot read {dir}/elsewhere: No such file or directory"}});
}

TEST_F(QvxCheck, WrongCommandLinesAreUnknownWithTheUsage) {
  const std::string log = Log({Line(kMinute, "BBS QX1AB")});
  // The status line carries the name of the check as soon as it is known; before that it is only
  // "QVX UNKNOWN". The same text can be right for one check and wrong for another: "5m" is a time
  // but no count. The equals sign is refused in a call because the call becomes part of a
  // performance label, as in age_QX1AB=10800s.
  const std::vector<Case> cases = {
      {"no check", {}, log, 3, "QVX UNKNOWN - no check named (log, forward, connects or batch)"},
      {"unknown check",
       {"disk", "-w", "1", "-c", "2"},
       log,
       3,
       "QVX UNKNOWN - unknown check \"disk\" (log, forward, connects or batch)"},
      {"two checks",
       {"log", "batch", "-w", "1", "-c", "2"},
       log,
       3,
       "QVX LOG UNKNOWN - one check at a time: \"batch\" is one too many"},
      {"no critical", {"log", "-w", "30m"}, log, 3, "QVX LOG UNKNOWN - both -w and -c are needed"},
      {"a value missing", {"log", "-w", "30m", "-c"}, log, 3, "QVX LOG UNKNOWN - -c needs a value"},
      {"a bad time",
       {"log", "-w", "30x", "-c", "2h"},
       log,
       3,
       "QVX LOG UNKNOWN - -w \"30x\" is no time range (30m, 2h, 1d, 1h:, @0:5m)"},
      {"a range the wrong way round",
       {"log", "-w", "2h:1h", "-c", "2h"},
       log,
       3,
       "QVX LOG UNKNOWN - -w \"2h:1h\" is no time range (30m, 2h, 1d, 1h:, @0:5m)"},
      {"a count with a unit",
       {"connects", "-w", "5m", "-c", "2"},
       log,
       3,
       "QVX CONNECTS UNKNOWN - -w \"5m\" is no count range (5, 5:, 2:10, @0:3)"},
      {"an option of another check",
       {"batch", "-w", "1h", "-c", "2h", "--to", "QX1AB"},
       log,
       3,
       "QVX BATCH UNKNOWN - --to is not an option of this check"},
      {"an unknown option",
       {"log", "-w", "1h", "-c", "2h", "--verbose"},
       log,
       3,
       "QVX LOG UNKNOWN - unknown option \"--verbose\""},
      {"a bad timeout",
       {"log", "-w", "1h", "-c", "2h", "-t", "soon"},
       log,
       3,
       "QVX LOG UNKNOWN - -t \"soon\" is no time (10, 30s, 2m)"},
      {"a partner that is no call sign",
       {"forward", "-w", "1h", "-c", "2h", "--to", "QX1AB=1"},
       log,
       3,
       "QVX FORWARD UNKNOWN - --to \"QX1AB=1\" is no call sign"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The directory stays empty, so the arguments must be judged before any file is looked for.
    // Otherwise the answer would be about a missing log.
    testkit::ScratchDir dir;
    auto run = RunAt(dir, c.args, {});
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.err, "");
    // Unlike other UNKNOWN answers these have a second line, the usage. Both go to standard
    // output, and standard error stays empty.
    ASSERT_EQ(run.OutLines().size(), 2u) << run.out;
    EXPECT_EQ(run.OutLines()[0], c.status);
    EXPECT_TRUE(run.OutLines()[1].starts_with("Usage: qvx-check log|forward|connects|batch"));
  }
}

// The forms that monitoring systems write: glued short options, --name=value.
TEST_F(QvxCheck, OptionForms) {
  const std::string log = Log({Line(47 * kMinute, "BBS QX1AB")});
  // An age of 47 minutes is a warning only if both limits were read as 30m and 2h, so the state
  // proves the parsing. The second case also puts options before the name of the check.
  RunCases({{"glued",
             {"log", "-w30m", "-c2h", "-t15"},
             log,
             1,
             "QVX LOG WARNING - last line 47 min ago"},
            {"long",
             {"--warning=30m", "--critical=2h", "log", "--log=\\msys\\msys.log"},
             log,
             1,
             "QVX LOG WARNING - last line 47 min ago"}});
}

// A log that never answers (a pipe with no writer, as a hung mount would) ends UNKNOWN
// when the time is up, with one status line.
TEST(QvxCheckTimeout, UnknownWhenTheTimeIsUp) {
  testkit::ScratchDir dir;
  // Opening a pipe for reading blocks until some process opens it for writing, and none does here.
  ASSERT_EQ(mkfifo((dir / "stuck.log").c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  // Runs under the real clock, so this test needs no faketime. The 20 seconds are the limit of the
  // test run itself, in case the program's own limit of 1 second does not work.
  auto run = testkit::Run(
      {.program = "qvx-check",
       .args = {"log", "-w", "1h", "-c", "2h", "-t", "1", "--log", (dir / "stuck.log").string()},
       .timeout_seconds = 20});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.out, "QVX LOG UNKNOWN - no answer within 1 s\n");
  // Well above the 1 second asked for, to allow for a slow machine, and below the 20 seconds at
  // which the test run gives up.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// A file that the monitoring system's user may not read is UNKNOWN with the reason, never
// taken for a log without lines or a batch that never ran.
TEST(QvxCheckRights, AFileThatMayNotBeReadIsUnknown) {
  // Only root can start the program as another user, and root itself would read the files whatever
  // their mode.
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to run as another user";
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msys" / "msys.log", Log({Line(kMinute, "BBS QX1AB")}));
  testkit::WriteFile(dir / "msys" / "reports" / "last-run",
                     "started 2026-12-31T02:10:00Z\nfinished 2026-12-31T02:10:04Z\n");
  // The other user must be able to walk down to the files. With a closed directory the failure
  // would come from the path and not from the file. The empty name stands for the scratch
  // directory itself.
  for (const char* path : {"", "msys", "msys/reports"})
    ASSERT_EQ(chmod((dir.path() / path).c_str(), 0755), 0);
  // Mode 0600 leaves the files to root, who wrote them, so user 65534 gets "Permission denied" on
  // opening them.
  for (const char* path : {"msys/msys.log", "msys/reports/last-run"})
    ASSERT_EQ(chmod((dir.path() / path).c_str(), 0600), 0);
  const std::string root = dir.path().string();
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"log", "-w", "1h", "-c", "2h"},
       "QVX LOG UNKNOWN - cannot read the log " + root + "/msys/msys.log: Permission denied\n"},
      {{"batch", "-w", "1h", "-c", "2h"},
       "QVX BATCH UNKNOWN - cannot read " + root + "/msys/reports/last-run: Permission denied\n"},
  };
  for (const auto& [args, out] : cases) {
    auto run = testkit::Run(
        {.program = "qvx-check", .args = args, .env = {{"DOS_ROOT", root}}, .run_as = 65534});
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.out, out);
  }
}

// What stands at the name of the log or of the record is no file to read: the answer
// names it at once, never waits on a pipe and never takes a link that leads nowhere for
// anything but a missing file.
TEST(QvxCheckPaths, NamesThatHoldNoFile) {
  // Should the program wait on a pipe after all, the 5 seconds end the run with "no answer within
  // 5 s", and the comparison of the output fails instead of the test hanging.
  const std::vector<std::string> log = {"log", "-w", "1h", "-c", "2h", "-t", "5"};
  const std::vector<std::string> batch = {"batch", "-w", "1h", "-c", "2h", "-t", "5"};
  const std::string log_name = "msys/msys.log";
  const std::string record_name = "msys/reports/last-run";
  enum class Kind { kDirectory, kPipe, kLinkToNowhere };
  struct NoFile {
    std::vector<std::string> args;
    std::string name;
    Kind kind;
    std::string out;
  };
  // The pipe is tried with the record only. For the log a pipe ends with the time limit, which
  // QvxCheckTimeout covers.
  const NoFile cases[] = {
      {log, log_name, Kind::kDirectory,
       "QVX LOG UNKNOWN - cannot read the log {dir}/msys/msys.log: Is a directory"},
      {log, log_name, Kind::kLinkToNowhere,
       "QVX LOG UNKNOWN - cannot read the log {dir}/msys/msys.log: No such file or directory"},
      {batch, record_name, Kind::kDirectory,
       "QVX BATCH UNKNOWN - cannot read {dir}/msys/reports/last-run: Is a directory"},
      {batch, record_name, Kind::kPipe,
       "QVX BATCH UNKNOWN - cannot read {dir}/msys/reports/last-run: it is no plain file"},
      {batch, record_name, Kind::kLinkToNowhere,
       "QVX BATCH UNKNOWN - cannot read {dir}/msys/reports/last-run: No such file or directory"},
  };
  for (const NoFile& c : cases) {
    SCOPED_TRACE(c.out);
    testkit::ScratchDir dir;
    const std::filesystem::path path = dir / c.name;
    std::filesystem::create_directories(path.parent_path());
    // The link's target is relative, so it is looked for beside the link, where no such file is
    // made. Opening it gives the same error as a missing file.
    if (c.kind == Kind::kDirectory)
      std::filesystem::create_directory(path);
    else if (c.kind == Kind::kPipe)
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    else
      std::filesystem::create_symlink("msys-2026-12.log", path);
    auto run = testkit::Run(
        {.program = "qvx-check", .args = c.args, .env = {{"DOS_ROOT", dir.path().string()}}});
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.out, WithDir(c.out, dir) + "\n");
    EXPECT_EQ(run.err, "");
  }
}

// The usual slip of a monitoring system's own user: no DOS_ROOT in its environment.
TEST(QvxCheckPaths, AMissingDosRootIsNamed) {
  // With a real /msys there the program could find a log or a record, and the expected "No such
  // file" would not come.
  if (testkit::Exists("/msys"))
    GTEST_SKIP() << "this machine has a /msys of its own";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"log", "-w", "1h", "-c", "2h"},
       "QVX LOG UNKNOWN - cannot read the log /msys/msys.log: No such file or directory "
       "(DOS_ROOT is not set, so C:\\ is /)\n"},
      {{"batch", "-w", "1h", "-c", "2h"},
       "QVX BATCH UNKNOWN - cannot read /msys/reports/last-run: No such file or directory "
       "(DOS_ROOT is not set, so C:\\ is /)\n"},
  };
  for (const auto& [args, out] : cases) {
    // Both variables are removed because the tester's own environment may hold them, and the
    // remark in brackets appears only while drive C is the Linux root.
    auto run = testkit::Run(
        {.program = "qvx-check", .args = args, .unset_env = {"DOS_ROOT", "DOS_DRIVE_C"}});
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.out, out);
  }
}

TEST(QvxCheckHelp, HelpAndVersionAfterTheCheckToo) {
  // Help is answered before the demand for -w and -c, which are missing here, and exits 0. Its
  // first line differs from the short usage shown after a wrong command line, which begins with
  // the list of checks.
  auto help = testkit::Run({.program = "qvx-check", .args = {"log", "--help"}});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: qvx-check CHECK -w WARN -c CRIT")) << help.out;
  auto version = testkit::Run({.program = "qvx-check", .args = {"batch", "-V"}});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "qvx-check (QVX station utilities) 1.0\n");
}

}  // namespace
