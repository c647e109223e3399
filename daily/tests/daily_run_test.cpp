// Whole-program runs of the nightly batch over sample stations: one night at a time, and a
// month of nights on a station that grows as a real one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "faults/fault_kit.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

// The order here is not the order of the run: NightSteps puts q7files after gridmap. The tests
// look each name up, so only the set of names matters.
const std::vector<std::string> kAllSteps = {"kqtr",    "conhist", "q7files",  "kwb",     "gridmap",
                                            "q7ftool", "bullist", "msgsplit", "zaptwins"};

// Splits at newlines without an empty entry for the final one: "a\n\nb\n" gives "a", "" and "b". A
// last line without a newline is still returned, and a carriage return stays part of its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The steps of last-run by name, with their exit codes; the two time lines checked.
std::map<std::string, int> StepsOfLastRun(const fs::path& reports) {
  std::vector<std::string> lines = Lines(testkit::ReadFile(reports / "last-run"));
  std::map<std::string, int> steps;
  EXPECT_GE(lines.size(), 2u);
  // The EXPECT above reports a short file but does not stop, and ASSERT cannot be used in a
  // function that returns a value. This return keeps lines[0] and lines[1] from being read past
  // the end.
  if (lines.size() < 2)
    return steps;
  EXPECT_EQ(lines[0].rfind("started ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("finished ", 0), 0u) << lines[1];
  // The step lines start at the third line and have the form LastRunText gives them: "kqtr 0 12"
  // is name, exit code and seconds. The seconds vary from run to run, so they only have to be
  // there.
  for (size_t i = 2; i < lines.size(); ++i) {
    std::string name, code, seconds;
    std::istringstream words(lines[i]);
    words >> name >> code >> seconds;
    EXPECT_FALSE(seconds.empty()) << lines[i];
    steps[name] = std::stoi(code);
  }
  return steps;
}

// The names under `root` of the lock files and temporaries that a run leaves when it
// does not clean up after itself.
std::vector<std::string> LeftBehind(const fs::path& root) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().filename();
    const bool lock_file = name.starts_with(".") && name.ends_with(".lock");
    // The ".new" may stand anywhere in the name, so a temporary with something after it is caught
    // as well.
    if (lock_file || faults::IsReplacementTemporary(name) || name.find(".new") != std::string::npos)
      left.push_back(entry.path().string());
  }
  return left;
}

// Collects names of ten characters plus the suffix with a dash in fifth place, so "2027-03-10.log"
// fits the suffix ".log". The length test comes first: it makes name[4] valid to read, and it
// keeps out "last-run", which has a dash in that place too.
std::vector<std::string> DatedNames(const fs::path& dir, const std::string& suffix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename();
    if (name.size() == 10 + suffix.size() && name[4] == '-' && name.ends_with(suffix))
      names.push_back(name);
  }
  // A directory is listed in no fixed order; sorted, the oldest date is at the front and the
  // newest at the back.
  std::sort(names.begin(), names.end());
  return names;
}

// A sample station as the demo makes it, and the batch run over it with a settings file.
class Station {
 public:
  // The station with `today` as its last day.
  void Make(const std::string& today) {
    // The programs built for the test all come from the directory of sampletree, which the script
    // gets as its first argument.
    const fs::path bin = testkit::ProgramPath("sampletree").parent_path();
    testkit::RunResult made =
        testkit::Run({.program = "/bin/bash",
                      .args = {testkit::SourcePath("tools/samplestation.sh").string(), bin.string(),
                               root_.string(), "7", today},
                      .wrapped = false});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }

  void WriteConfig(const std::string& text) const { testkit::WriteFile(config_, text); }

  testkit::RunResult RunDaily(const std::string& when, std::vector<std::string> extra = {}) const {
    // The settings file is always named, so a run never depends on a daily.conf installed on the
    // machine; extra options follow it.
    std::vector<std::string> args = {"--config", config_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return testkit::Run(NightRun(when, args));
  }

  // DOS_ROOT is removed from the environment so that the settings file alone decides which station
  // is used. Without that, the case that expects "not set, here or in the environment" would
  // depend on who runs the tests.
  testkit::RunSpec NightRun(const std::string& when, std::vector<std::string> args) const {
    return {.program = "qvx-daily",
            .args = std::move(args),
            .cwd = scratch_.path(),
            .env = {{"QVX_LOCK_WAIT", "120"}},
            .unset_env = {"DOS_ROOT"},
            .fake_time = when,
            .timeout_seconds = 240};
  }

  fs::path msys() const { return root_ / "msys"; }
  // This is where the default REPORTS setting leads, so the settings written by these tests can
  // leave that key out.
  fs::path reports() const { return msys() / "reports"; }

 protected:
  // Members are initialised in the order they are declared, so scratch_ must stay ahead of the two
  // paths built from it.
  testkit::ScratchDir scratch_;
  fs::path root_ = scratch_ / "c";
  fs::path config_ = scratch_ / "daily.conf";
};

// Each test gets a new object and with it a freshly made station, so a test may delete folders or
// use up lists without touching the next one.
class DailyRun : public ::testing::Test, protected Station {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no station is made
    // where the date cannot be set.
    if (!testkit::HaveFakeTime())
      GTEST_SKIP() << "faketime is not installed";
    Make("2027-03-10");
  }
};

TEST_F(DailyRun, AGoodNightIsQuietAndKeepsItsReportsLogAndRecord) {
  WriteConfig("# test station\nDOS_ROOT=" + root_.string() + "\nKEEP_DAYS=3\n");
  testkit::RunResult run = RunDaily("2027-03-10 04:30:00");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");

  std::map<std::string, int> steps = StepsOfLastRun(reports());
  // The count is checked before the loop because steps[step] adds a missing name with the value 0,
  // which would look like success and change the size.
  EXPECT_EQ(steps.size(), kAllSteps.size());
  for (const std::string& step : kAllSteps) EXPECT_EQ(steps[step], 0) << step;
  // The link holds the bare folder name, not a full path, so it is relative to the reports
  // directory.
  EXPECT_EQ(fs::read_symlink(reports() / "latest"), "2027-03-10");
  for (const char* report : {"kqtr.txt", "conhist.txt", "kwb.dat", "grids.html"})
    EXPECT_GT(fs::file_size(reports() / "latest" / report), 0u) << report;
  EXPECT_TRUE(testkit::Exists(msys() / "kqtrhist.qvx"));
  EXPECT_FALSE(testkit::Exists(msys() / "msglist.dat"));  // msgsplit took it

  const std::string log = testkit::ReadFile(reports() / "log" / "2027-03-10.log");
  for (const std::string& step : kAllSteps) {
    // The newline in front ties the heading to the start of a line, so the name of a step inside
    // some program's output does not count.
    EXPECT_NE(log.find("\n-- " + step + "\ncommand: "), std::string::npos) << step;
  }
  // kqtr's own output is kept whole; the night's hour (4) gives the night's age limit.
  EXPECT_NE(log.find("/q7ftool 21\n"), std::string::npos);
  // The time is compared only up to the minute, which leaves the seconds free to run on while the
  // steps work.
  EXPECT_NE(log.find("ended: 2027-03-10T04:30:"), std::string::npos);
  EXPECT_EQ(LeftBehind(root_), std::vector<std::string>{});

  // A second run that day adds to the same log; by day the day's limit applies.
  testkit::RunResult again = RunDaily("2027-03-10 14:00:00");
  EXPECT_EQ(again.exit_code, 0) << again.err;
  const std::string both = testkit::ReadFile(reports() / "log" / "2027-03-10.log");
  // Finding the first log at position 0 of the second shows that the earlier text is unchanged and
  // that new text only follows it.
  EXPECT_EQ(both.rfind(log, 0), 0u);
  EXPECT_NE(both.find("/q7ftool 30\n"), std::string::npos);
  // Unlike the log, last-run is replaced by each run. The first run used up msglist.dat, so
  // NightSteps leaves msgsplit out and the record has no line for it.
  EXPECT_EQ(StepsOfLastRun(reports()).count("msgsplit"), 0u);  // no list the second time
}

TEST_F(DailyRun, AFailedStepIsOneLineAndTheOthersStillRun) {
  WriteConfig("DOS_ROOT=" + root_.string() + "\n");
  // NightSteps starts q7files in this folder, so with the folder gone that program cannot even be
  // started.
  fs::remove_all(msys() / "pas");
  testkit::RunResult run = RunDaily("2027-03-10 03:00:00");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  const std::string log = (reports() / "log" / "2027-03-10.log").string();
  // q7ftool makes \msys\pas current after each section: without it, it fails as well.
  EXPECT_EQ(run.ErrLines(),
            (std::vector<std::string>{"qvx-daily: q7files ended with exit code 3; see " + log,
                                      "qvx-daily: q7ftool ended with exit code 3; see " + log}));
  std::map<std::string, int> steps = StepsOfLastRun(reports());
  EXPECT_EQ(steps["q7files"], 3);
  // bullist and zaptwins come after both failed steps in NightSteps, so their lines show that the
  // batch went on.
  EXPECT_EQ(steps["bullist"], 0);
  EXPECT_EQ(steps["zaptwins"], 0);
  EXPECT_NE(testkit::ReadFile(log).find("not started: DOS error 3"), std::string::npos);
}

TEST_F(DailyRun, ARunLogOrRecordThatCannotBeWrittenStopsNoStep) {
  WriteConfig("DOS_ROOT=" + root_.string() + "\n");
  // No file may grow past 30 kB, as on a disk that fills: the run log stops partway (and
  // the picture page cannot be written), the other steps have room.
  testkit::RunSpec run_spec = NightRun("2027-03-10 03:00:00", {"--config", config_.string()});
  run_spec.file_size_limit = 30000;
  testkit::RunResult run = testkit::Run(run_spec);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::vector<std::string> lines = run.ErrLines();
  ASSERT_FALSE(lines.empty());
  // Only the start of the message is compared, as its end varies. It must be the last line, after
  // those of the failed steps.
  EXPECT_EQ(
      lines.back().rfind("qvx-daily: run log not written whole: Runtime error 101 at write ", 0),
      0u)
      << run.err;
  std::map<std::string, int> steps = StepsOfLastRun(reports());
  EXPECT_EQ(steps.size(), kAllSteps.size());
  // The four steps that write into the night's folder are left out, since the size limit may stop
  // their reports.
  for (const char* step : {"q7files", "q7ftool", "bullist", "msgsplit", "zaptwins"})
    EXPECT_EQ(steps[step], 0) << step;

  // With no room even for last-run, the run still tells of its failed steps.
  run_spec.file_size_limit = 100;
  testkit::RunResult full = testkit::Run(run_spec);
  EXPECT_EQ(full.exit_code, 1) << full.err;
  const std::vector<std::string> full_lines = full.ErrLines();
  ASSERT_FALSE(full_lines.empty());
  // The complaint about last-run comes first and the failed steps follow, so the lost record must
  // not end the reporting.
  EXPECT_EQ(full_lines.front().rfind("qvx-daily: last-run not written: Runtime error 101 at ", 0),
            0u)
      << full.err;
  EXPECT_NE(full.err.find("qvx-daily: kqtr ended with exit code 101; see "), std::string::npos)
      << full.err;
  // Both runs broke off writes partway, so this also shows that the temporaries of failed
  // replacements are removed.
  EXPECT_EQ(LeftBehind(root_), std::vector<std::string>{});
}

TEST_F(DailyRun, VerboseShowsTheStepsOutput) {
  WriteConfig("DOS_ROOT=" + root_.string() + "\n");
  testkit::RunResult run = RunDaily("2027-03-10 03:00:00", {"--verbose"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> lines = run.OutLines();
  for (const std::string& step : kAllSteps)
    EXPECT_NE(std::find(lines.begin(), lines.end(), "-- " + step), lines.end()) << step;
  // The nine headings alone would satisfy the loop; more than a hundred lines means that the
  // steps' own output is shown too.
  EXPECT_GT(lines.size(), 100u);
}

TEST_F(DailyRun, ABadSettingStopsTheRunBeforeAnyStep) {
  struct Case {
    std::string config;
    std::vector<std::string> args;
    std::string line;
  };
  const std::string conf = config_.string();
  const std::string root = "DOS_ROOT=" + root_.string() + "\n";
  const Case cases[] = {
      {root + "KEEP_DAYS=35\nKEPE_DAYS=3\n",
       {},
       "qvx-daily: " + conf + ":3: KEPE_DAYS: unknown key"},
      {root + "AGE_LIMIT_NIGHT=-1\n",
       {},
       "qvx-daily: " + conf +
           ":2: AGE_LIMIT_NIGHT: a number of days from 0 to 32767 is expected, not \"-1\""},
      {"KEEP_DAYS=5\n",
       {},
       "qvx-daily: " + conf + ": DOS_ROOT: not set, here or in the environment"},
      {"DOS_ROOT=" + (root_ / "none").string() + "\n",
       {},
       "qvx-daily: " + conf + ":1: DOS_ROOT: no directory \"" + (root_ / "none").string() + "\""},
      // A directory that is no station: nothing may be made in it.
      {"DOS_ROOT=" + (msys() / "mail.bak").string() + "\n",
       {},
       "qvx-daily: " + conf + ":1: DOS_ROOT: no \\msys in \"" + (msys() / "mail.bak").string() +
           "\""},
      {root + "REPORTS=d:\\reports\n",
       {},
       "qvx-daily: " + conf + ":2: REPORTS: no root for the drive of \"d:\\reports\""},
      {root + "PROGRAMS=" + (scratch_ / "bin").string() + "\n",
       {},
       "qvx-daily: " + conf + ":2: PROGRAMS: no directory \"" + (scratch_ / "bin").string() + "\""},
      {root,
       {"--quiet"},
       "qvx-daily: unknown parameter \"--quiet\"; usage: qvx-daily [--config FILE] [--verbose]"},
  };
  // All cases share one station. That works because a refused run must leave nothing behind, which
  // is checked after each of them.
  for (const Case& c : cases) {
    WriteConfig(c.config);
    testkit::RunResult run = RunDaily("2027-03-10 03:00:00", c.args);
    EXPECT_EQ(run.exit_code, 2) << c.config;
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{c.line}) << c.config;
    // A missing reports folder shows that the run stopped before making its own files, and a
    // missing kqtrhist.qvx that the first step did not run. The last check is for the case whose
    // root is mail.bak: no \msys may be made there.
    EXPECT_FALSE(testkit::Exists(reports())) << c.config;
    EXPECT_FALSE(testkit::Exists(msys() / "kqtrhist.qvx")) << c.config;
    EXPECT_FALSE(testkit::Exists(msys() / "mail.bak" / "msys")) << c.config;
  }
  // Settings that another user may change name the programs that run as this one.
  for (fs::perms writable_by_others : {fs::perms::group_write, fs::perms::others_write}) {
    WriteConfig(root);
    fs::permissions(config_, writable_by_others, fs::perm_options::add);
    testkit::RunResult run = RunDaily("2027-03-10 03:00:00", {});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.ErrLines(),
              std::vector<std::string>{"qvx-daily: " + conf +
                                       ": other users may change it (its owner or mode); it must "
                                       "belong to this user or root and be writable by its owner "
                                       "alone"});
    EXPECT_FALSE(testkit::Exists(reports()));
    // The bit is taken away again so that the next round tests the other one by itself.
    fs::permissions(config_, writable_by_others, fs::perm_options::remove);
  }
  // A file named with --config has to exist, whereas the default file is read only when it is
  // there.
  testkit::RunResult missing = testkit::Run(
      NightRun("2027-03-10 03:00:00", {"--config", (scratch_ / "absent.conf").string()}));
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.ErrLines(),
            std::vector<std::string>{"qvx-daily: " + (scratch_ / "absent.conf").string() +
                                     ": cannot be read"});
}

// ----------------------------------------------------------------------------------------
// A month of nights

// The night's new traffic: yesterday's log appended, and a message to the sysop that the
// control file copies to a numbered file (FORME---.NNN).
void GrowStation(const fs::path& msys, int night, const std::string& yesterday,
                 const std::string& today) {
  std::string log = testkit::ReadFile(msys / "msys.log");
  // The log is written back whole with one more piece at its end, so the history keepers meet
  // their old lines again every night along with the new ones.
  testkit::WriteFile(msys / "msys.log", log + faults::SampleLog(100 + night, yesterday, 1));
  // Nights 0 to 29 give 9000 to 9029, so every message has its own four-digit number and its own
  // file, MSG09000.DAT for the first.
  const std::string number = std::to_string(9000 + night);
  // The date in the header is month and day without a dash: "2027-03-11" becomes "0311".
  const std::string header = number + " P  420 QK0QVX QK6LMN QK4DX  " + today.substr(5, 2) +
                             today.substr(8, 2) + " Night note " + std::to_string(night);
  testkit::WriteFile(msys / "mail.bak" / "MSG1" / ("MSG0" + number + ".DAT"),
                     number + " QK6LMN > QK0QVX\r\n" + header + "\r\nNote of night " +
                         std::to_string(night) + "\r\n");
  // The list is written anew each night because msgsplit takes it away; without it NightSteps
  // would leave that step out.
  testkit::WriteFile(msys / "msglist.dat", header + "\r\n");
}

// Moves a date by whole days, also backwards, through sys_days so that month ends come out right:
// "2027-03-10" and 22 give "2027-04-01". The result is zero-padded like the folder names, so the
// two can be compared as text.
std::string DayAfter(const std::string& date, int days) {
  using namespace std::chrono;
  year_month_day ymd{year{std::stoi(date.substr(0, 4))},
                     month{static_cast<unsigned>(std::stoi(date.substr(5, 2)))},
                     day{static_cast<unsigned>(std::stoi(date.substr(8, 2)))}};
  year_month_day next{sys_days{ymd} + std::chrono::days{days}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(next.year()), unsigned(next.month()),
                unsigned(next.day()));
  return text;
}

// Thirty nights on a growing station: one night the extractor fails, one night two runs
// start at once. A twin station grows the same way and keeps its histories with one run
// of each keeper a night.
class Month : public Station {
 public:
  // Nights count from 0 to 29. With five days kept, the folders of nights 25 to 29 are left at the
  // end, so the log of night 27 can still be read, while night 11 has many good nights after it to
  // make up for its failure.
  static constexpr int kNights = 30;
  static constexpr int kKeepDays = 5;
  static constexpr int kFailingNight = 11;
  static constexpr int kDoubleNight = 27;  // its log is among those kept

  void Live() {
    Make(first_day_);
    // The twin has to be copied before the first night, while the two stations are still the same;
    // from then on each grows by itself.
    faults::CopyTree(root_, twin_);
    WriteConfig("DOS_ROOT=" + root_.string() + "\nKEEP_DAYS=" + std::to_string(kKeepDays) + "\n");
    for (int night = 0; night < kNights; ++night) RunNight(night);
  }

  // Night 0 is the day after the sample station's last day, 2027-03-11, and night 29 is
  // 2027-04-09.
  std::string Day(int night) const { return DayAfter(first_day_, night + 1); }

  fs::path twin_ = scratch_ / "twin";
  // Results are kept by night number: one for an ordinary night, two for the double one.
  std::map<int, std::vector<testkit::RunResult>> results_;

 private:
  void RunNight(int night) {
    const std::string today = Day(night);
    const std::string when = today + " 03:15:00";
    for (const fs::path& station : {root_, twin_})
      GrowStation(station / "msys", night, DayAfter(today, -1), today);
    // The twin's keepers run once at the same set time and on the same new traffic as the batch,
    // so its histories are the measure for the station's.
    for (const char* keeper : {"kqtr", "conhist"}) {
      testkit::RunResult kept = testkit::Run({.program = keeper,
                                              .args = {"out.txt"},
                                              .cwd = twin_ / "msys",
                                              .env = {{"DOS_ROOT", twin_.string()}},
                                              .fake_time = when});
      EXPECT_EQ(kept.exit_code, 0) << keeper << ": " << kept.err;
    }
    const fs::path control = msys() / "pas" / "q7files.dat";
    // The control file is read before it is removed, so that the same text can be put back after
    // the failing night and the extractor works again from the next night on.
    const std::string control_text = testkit::ReadFile(control);
    if (night == kFailingNight)
      fs::remove(control);
    if (night == kDoubleNight) {
      // The runs at once start through faketime themselves, as the start gate runs a
      // program as it stands.
      testkit::RunSpec run_spec =
          NightRun({}, {"-f", "@" + when, testkit::ProgramPath("qvx-daily").string(), "--config",
                        config_.string()});
      run_spec.program = "/usr/bin/faketime";
      results_[night] = faults::RunTogether({run_spec, run_spec});
    } else {
      results_[night].push_back(RunDaily(when));
    }
    // This must wait until the run has ended, or the extractor would find its control file and the
    // night would not fail.
    if (night == kFailingNight)
      testkit::WriteFile(control, control_text);
  }

  const std::string first_day_ = "2027-03-10";
};

TEST(DailyMonth, ThirtyNightsOnAGrowingStation) {
  if (!testkit::HaveFakeTime())
    GTEST_SKIP() << "faketime is not installed";
  Month month;
  month.Live();

  // Good nights are quiet; the failed one names its step and the day's log.
  for (const auto& [night, runs] : month.results_) {
    for (const testkit::RunResult& run : runs) {
      if (night == Month::kFailingNight) {
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, "");
        std::vector<std::string> lines = run.ErrLines();
        EXPECT_GE(lines.size(), 1u);
        // The extractor must fail, and up to two other steps may fail with it; the next check
        // wants the extractor's line first.
        EXPECT_LE(lines.size(), 3u) << run.err;
        EXPECT_EQ(run.err.rfind("qvx-daily: q7files ended with exit code ", 0), 0u) << run.err;
        // For night 11 this is "/log/2027-03-22.log", which every error line has to name.
        const std::string log = "/log/" + month.Day(night) + ".log";
        for (const std::string& line : lines) EXPECT_NE(line.find(log), std::string::npos) << line;
      } else {
        EXPECT_EQ(run.exit_code, 0) << "night " << night << ": " << run.err;
        EXPECT_EQ(run.out, "") << "night " << night;
        EXPECT_EQ(run.err, "") << "night " << night;
      }
    }
  }
  // Both runs must have given a result before their shared log is worth reading.
  ASSERT_EQ(month.results_[Month::kDoubleNight].size(), 2u);
  // The two runs of that night are in its log one after the other, never interleaved.
  const std::string double_log =
      testkit::ReadFile(month.reports() / "log" / (month.Day(Month::kDoubleNight) + ".log"));
  std::vector<std::string> marks;
  for (const std::string& line : Lines(double_log)) {
    if (line.rfind("== qvx-daily ", 0) == 0)
      marks.push_back(line.substr(13, line.find(' ', 13) - 13));
  }
  EXPECT_EQ(marks, (std::vector<std::string>{"started", "finished", "started", "finished"}));

  // The histories must match byte for byte although the batch ran twice on night 27, so a second
  // run over the same log may add nothing twice.
  for (const char* history : {"kqtrhist.qvx", "mconhist.qvx"})
    EXPECT_EQ(testkit::ReadFile(month.msys() / history),
              testkit::ReadFile(month.twin_ / "msys" / history))
        << history;

  const std::string last_day = month.Day(Month::kNights - 1);
  std::vector<std::string> folders = DatedNames(month.reports(), "");
  // The size is asserted because front and back may not be called on an empty list.
  ASSERT_EQ(folders.size(), static_cast<size_t>(Month::kKeepDays));
  // The last day counts as one of the five: 2027-04-09 moved by 1 - 5 = -4 days gives 2027-04-05
  // as the oldest folder kept.
  EXPECT_EQ(folders.front(), DayAfter(last_day, 1 - Month::kKeepDays));
  EXPECT_EQ(folders.back(), last_day);
  EXPECT_EQ(DatedNames(month.reports() / "log", ".log").size(),
            static_cast<size_t>(Month::kKeepDays));
  EXPECT_EQ(fs::read_symlink(month.reports() / "latest"), last_day);
  EXPECT_EQ(LeftBehind(month.msys()), std::vector<std::string>{});
}

TEST(DailyMonth, CopiesEveryMessageToANumberedSelectionLineOnce) {
  Month month;
  month.Live();
  std::map<std::string, int> copies;  // content -> its numbered copies
  for (const auto& entry : fs::directory_iterator(month.msys() / "files" / "sysop")) {
    // Copies are counted by their content, so one message copied under two numbers shows up as a
    // count of 2.
    if (entry.path().filename().string().rfind("FORME---.", 0) == 0)
      ++copies[testkit::ReadFile(entry.path())];
  }
  for (const auto& [content, count] : copies) EXPECT_EQ(count, 1) << content.substr(0, 80);
  for (int night = 0; night < Month::kNights; ++night) {
    // The line end belongs to the search text: without it, "Note of night 1" would also be found
    // in the notes of nights 10 to 19.
    const std::string note = "Note of night " + std::to_string(night) + "\r\n";
    int found = 0;
    for (const auto& [content, count] : copies) found += content.find(note) != std::string::npos;
    // This holds for night 11 as well, whose extractor run failed: its message has to be copied on
    // a later night, and once only.
    EXPECT_EQ(found, 1) << note;
  }
}

}  // namespace
