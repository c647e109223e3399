// Runs of kqtr, conhist, msgsplit, zaptwins and q7ftool killed with SIGKILL at every step
// of their file work (strace stops them on entering the n-th call of each file system call
// they make) and after random delays. After each kill every file the program owns must be
// the old one or the new one, whole; then a normal run must finish the work, with no line
// of input lost and no temporary left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "faults/fault_kit.h"
#include "testkit/testkit.h"

namespace faults {
namespace {

using std::chrono::microseconds;

// The calls at whose entry a run is killed: every step of creating, writing, syncing,
// renaming and erasing a file.
const std::vector<std::string> kKillCalls = {
    "openat",    "write",  "fsync",    "fdatasync", "close",  "rename",   "renameat",
    "renameat2", "unlink", "unlinkat", "chmod",     "fchmod", "fchmodat", "ftruncate"};
constexpr int kRandomKills = 12;
constexpr unsigned kSeed = 20261220;  // the random delays are the same on every run

std::optional<std::string> Find(const Tree& tree, const std::string& name) {
  auto it = tree.find(name);
  if (it == tree.end())
    return std::nullopt;
  return it->second;
}

std::vector<std::string> Lines(const std::optional<std::string>& text) {
  return text ? testkit::DosLines(*text) : std::vector<std::string>{};
}

bool StartsWith(const std::optional<std::string>& text, const std::optional<std::string>& head) {
  return text && head && text->starts_with(*head);
}

// The files before the run, after an uninterrupted run, and now.
struct Trees {
  Tree before;
  Tree after;
  Tree now;
  std::optional<std::string> Before(const std::string& name) const { return Find(before, name); }
  std::optional<std::string> After(const std::string& name) const { return Find(after, name); }
  std::optional<std::string> Now(const std::string& name) const { return Find(now, name); }
};

struct Scenario {
  const char* name;
  std::string program;
  std::vector<std::string> args;  // "{other}" stands for the directory on another file system
  void (*arrange)(const fs::path& root, const fs::path& other);
  std::vector<std::string> fixed_temporaries{};  // what a killed run may leave, made anew later
  std::vector<std::string> special{};            // files with rules of their own, below
  // The rules of the special files after a kill, and after the normal run that follows.
  void (*check_killed)(const Trees&) = nullptr;
  void (*check_recovered)(const Trees&, int exit_code) = nullptr;
  bool needs_other = false;
};

void PrintTo(const Scenario& s, std::ostream* os) {
  *os << s.name;
}

// ----------------------------------------------------------------------------------------
// The stations and the rules of their special files.

// A report named on the command line is created anew before the history is rewritten and
// written after it: a kill leaves the old one or the new one cut short, and the next run
// writes it whole.
void ReportOldOrBegun(const Trees& t, const std::string& report) {
  const auto now = t.Now(report);
  EXPECT_TRUE(now == t.Before(report) || (now && t.After(report)->starts_with(*now)))
      << report << " is neither the old report nor a beginning of the new one";
}

// A history that did not exist is created empty before anything else; an empty history is
// a new one.
void HistoryNoneEmptyOrNew(const Trees& t, const std::string& history) {
  const auto now = t.Now(history);
  EXPECT_TRUE(!now || now->empty() || now == t.After(history))
      << history << ": " << now.value_or("");
}

void ArrangeLog(const fs::path& root, const fs::path&) {
  LogStation(root);
}
void ArrangeFirstLog(const fs::path& root, const fs::path&) {
  LogStation(root, false);
}

void ArrangeLists(const fs::path& root, const fs::path&) {
  // Lists long enough to be written in several pieces.
  std::vector<std::string> dat, bull, sp;
  for (int i = 0; i < 3000; ++i) {
    std::string n = std::to_string(100000 + i);
    bull.push_back(n + " B$ 1200 ALL    QK6LMN QK3MB  1118 Bulletin of the month before " + n);
    sp.push_back(n + " P  300 QK0QVX QX1AB  QX1AB  1118 Mail of the month before " + n);
    if (i < 300) {
      dat.push_back(n +
                    (i % 3 ? " B$ 1200 ALL    QK6LMN QK3MB  1219 Bulletin "
                           : " P  300 QK0QVX QX1AB  QX1AB  1219 Mail ") +
                    n);
    }
  }
  testkit::WriteFile(root / "msglist.dat", testkit::DosText(dat));
  testkit::WriteFile(root / "msglist.bull", testkit::DosText(bull));
  testkit::WriteFile(root / "msglist.sp", testkit::DosText(sp));
}

// The new lists replace the old ones one after the other, bulletins first, and the message
// list goes only after both: a run killed between the steps has its lines sorted again by
// the next one, so that they may stand twice in a list but are never lost.
void ListsInOrder(const Trees& t) {
  const bool bull_new = t.Now("msglist.bull") == t.After("msglist.bull");
  const bool sp_new = t.Now("msglist.sp") == t.After("msglist.sp");
  EXPECT_TRUE(bull_new || t.Now("msglist.bull") == t.Before("msglist.bull"));
  EXPECT_TRUE(sp_new || t.Now("msglist.sp") == t.Before("msglist.sp"));
  EXPECT_TRUE(bull_new || !sp_new) << "msglist.sp replaced before msglist.bull";
  if (!(bull_new && sp_new)) {
    EXPECT_TRUE(t.Now("msglist.dat") == t.Before("msglist.dat")) << "msglist.dat gone too early";
  } else {
    EXPECT_TRUE(!t.Now("msglist.dat") || t.Now("msglist.dat") == t.Before("msglist.dat"));
  }
}

void ListsComplete(const Trees& t, int exit_code) {
  for (const char* list : {"msglist.bull", "msglist.sp"}) {
    const std::string before = *t.Before(list), after = *t.After(list);
    const std::string added = after.substr(before.size());
    const auto now = t.Now(list);
    EXPECT_TRUE(now == after || now == after + added) << list << " lost or mixed lines";
    // A repeat only comes from a second sort of the message list.
    if (exit_code == 2) {
      EXPECT_TRUE(now == after) << list << " holds lines twice though msglist.dat had gone";
    }
  }
  EXPECT_TRUE(exit_code == 0 || exit_code == 2) << exit_code;
  EXPECT_FALSE(t.Now("msglist.dat")) << "msglist.dat left after the next run";
}

std::string SortedCalls() {
  std::vector<std::string> calls;
  for (int i = 0; i < 20000; ++i) calls.push_back("QX" + std::to_string(10000 + i / 3) + "AB");
  return testkit::DosText(calls);
}

void ArrangeSorted(const fs::path& root, const fs::path&) {
  testkit::WriteFile(root / "data" / "calls.srt", SortedCalls());
}
void ArrangeSortedElsewhere(const fs::path&, const fs::path& other) {
  testkit::WriteFile(other / "calls.srt", SortedCalls());
}

// Two sections: in each, messages to keep and messages old enough to go.
const std::vector<SectionMessage> kSectionMessages = {
    {"NEWS", "msg001.dat", "815 B$ 230 ALL    ABCDE  XYZ    0311 Kept one", 1},
    {"NEWS", "msg002.dat", "816 B$ 231 ALL    ABCDE  XYZ    0310 Old one", 90},
    {"NEWS", "msg003.dat", "817 B$ 232 ALL    ABCDE  XYZ    0410 Kept two", 2},
    {"NEWS", "msg004.dat", "818 B$ 233 ALL    ABCDE  XYZ    0110 Old two", 120},
    {"TECH", "msg001.dat", "819 B$ 234 ALL    ABCDE  XYZ    0401 Tech kept", 3},
    {"TECH", "msg002.dat", "820 B$ 235 ALL    ABCDE  XYZ    0101 Tech old", 200},
};
const std::vector<std::string> kSectionLists = {
    "msys/files/NEWS/NEWS.lst", "msys/files/NEWS/NEWS.del", "msys/files/TECH/TECH.lst",
    "msys/files/TECH/TECH.del"};

// Copies of the backups' messages, under numbered names and under their own, into a
// directory that holds a numbered copy of an earlier run: a kill leaves each copy whole or
// missing, and the next run makes each missing one once, numbered as one run would.
void ArrangeCopies(const fs::path& root, const fs::path&) {
  BackupStation(root);
  testkit::WriteFile(root / "out" / "NEWS----.000", "a copy of an earlier run\r\n");
  testkit::WriteFile(root / "q7files.dat", testkit::DosText({"TYPE=B$ FILENAME=NEWS PATH=c:\\out\\",
                                                             "TYPE=P  PATH=c:\\out\\", ""}));
}

void ArrangeSections(const fs::path& root, const fs::path&) {
  SectionStation(root, kSectionMessages);
}

// The section list is rebuilt during the run: the old list, or the head and the kept
// lines so far. The deletion list only grows, one whole record at a time, and a message
// file goes only after its record.
void SectionsInStep(const Trees& t) {
  for (const std::string& list : kSectionLists) {
    const auto now = t.Now(list);
    if (list.ends_with(".lst")) {
      EXPECT_TRUE(now == t.Before(list) ||
                  (StartsWith(t.After(list), now) && Lines(now).size() >= 3))
          << list << ": " << now.value_or("(none)");
    } else {
      EXPECT_TRUE(StartsWith(now, t.Before(list)) && StartsWith(t.After(list), now))
          << list << ": " << now.value_or("(none)");
    }
  }
  for (const SectionMessage& m : kSectionMessages) {
    const std::string dir = "msys/files/" + m.section + "/";
    if (t.Now(dir + m.name))
      continue;
    const std::string recorded = t.Now(dir + m.section + ".del").value_or("");
    EXPECT_NE(recorded.find(m.first_line), std::string::npos)
        << dir + m.name << " erased without its record";
  }
}

// The next run rebuilds the section lists; a message whose record was written but whose
// file was not yet erased is recorded once more when it goes.
void SectionsComplete(const Trees& t, int exit_code) {
  EXPECT_EQ(exit_code, 0);
  for (const std::string& list : kSectionLists) {
    if (list.ends_with(".lst")) {
      EXPECT_EQ(t.Now(list), t.After(list)) << list;
      continue;
    }
    const std::vector<std::string> expected = Lines(t.After(list));
    std::vector<std::string> now = Lines(t.Now(list));
    for (size_t i = 1; i < now.size(); ++i) {
      if (now[i] == now[i - 1] && now.size() > expected.size()) {
        now.erase(now.begin() + static_cast<long>(i));
        break;
      }
    }
    EXPECT_EQ(now, expected) << list;
  }
}

const Scenario kScenarios[] = {
    {"KqtrGrownLog",
     "kqtr",
     {"kqtr.rpt"},
     ArrangeLog,
     {},
     {"kqtr.rpt"},
     [](const Trees& t) { ReportOldOrBegun(t, "kqtr.rpt"); }},
    {"KqtrFirstRun",
     "kqtr",
     {"kqtr.rpt"},
     ArrangeFirstLog,
     {},
     {"kqtr.rpt", "kqtrhist.qvx"},
     [](const Trees& t) {
       ReportOldOrBegun(t, "kqtr.rpt");
       HistoryNoneEmptyOrNew(t, "kqtrhist.qvx");
     }},
    {"ConhistGrownLog",
     "conhist",
     {"conhist.rpt"},
     ArrangeLog,
     {},
     {"conhist.rpt"},
     [](const Trees& t) { ReportOldOrBegun(t, "conhist.rpt"); }},
    {"ConhistFirstRun",
     "conhist",
     {"conhist.rpt"},
     ArrangeFirstLog,
     {},
     {"conhist.rpt", "mconhist.qvx"},
     [](const Trees& t) {
       ReportOldOrBegun(t, "conhist.rpt");
       HistoryNoneEmptyOrNew(t, "mconhist.qvx");
     }},
    {"MsgsplitLists",
     "msgsplit",
     {},
     ArrangeLists,
     {"msglist.bxx", "msglist.sxx"},
     {"msglist.bull", "msglist.sp", "msglist.dat"},
     ListsInOrder,
     ListsComplete},
    {"ZaptwinsBesideTheInput", "zaptwins", {"data/calls.srt"}, ArrangeSorted, {"dupes.du#"}},
    {"ZaptwinsInputOnAnotherFileSystem",
     "zaptwins",
     {"{other}/calls.srt"},
     ArrangeSortedElsewhere,
     {"dupes.du#"},
     {},
     nullptr,
     nullptr,
     true},
    {"Q7ftoolSections",
     "q7ftool",
     {},
     ArrangeSections,
     {},
     kSectionLists,
     SectionsInStep,
     SectionsComplete},
    {"Q7filesCopies", "q7files", {}, ArrangeCopies},
};

// ----------------------------------------------------------------------------------------
// The harness.

// A directory on another file system than the scratch directories, for the runs that
// cross from one to the other.
class OtherDir {
 public:
  OtherDir() {
    char pattern[] = "/dev/shm/qvxkill.XXXXXX";
    if (::mkdtemp(pattern))
      path_ = pattern;
  }
  ~OtherDir() {
    std::error_code ec;
    if (!path_.empty())
      fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool OnAnotherFileSystem(const fs::path& a, const fs::path& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev != sb.st_dev;
}

struct Place {
  fs::path root;
  fs::path other;
};

struct Tally {
  int killed = 0;
  int finished = 0;
};

class KillTest : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    const Scenario& s = GetParam();
    base_.root = scratch_ / "base";
    fs::create_directories(base_.root);
    if (s.needs_other) {
      if (other_.path().empty() || !OnAnotherFileSystem(scratch_.path(), other_.path())) {
        GTEST_SKIP() << "no second file system at /dev/shm";
      }
      base_.other = other_.path() / "base";
      fs::create_directories(base_.other);
    }
    s.arrange(base_.root, base_.other);
    before_ = ReadPlace(base_);
    Place expected = Fresh("expected");
    auto started = std::chrono::steady_clock::now();
    testkit::RunResult result = RunIn(expected, {}, std::nullopt);
    duration_ =
        std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    after_ = WithoutTemporaries(ReadPlace(expected));
  }

  // A fresh copy of the station.
  Place Fresh(const std::string& name) {
    Place place{scratch_ / name, base_.other.empty() ? fs::path() : other_.path() / name};
    for (const fs::path& dir : {place.root, place.other}) {
      if (!dir.empty())
        fs::remove_all(dir);
    }
    CopyTree(base_.root, place.root);
    if (!base_.other.empty())
      CopyTree(base_.other, place.other);
    return place;
  }

  Tree ReadPlace(const Place& place) {
    Tree tree = ReadTree(place.root);
    if (!place.other.empty()) {
      for (auto& [name, bytes] : ReadTree(place.other)) tree["{other}/" + name] = std::move(bytes);
    }
    return tree;
  }

  // Runs the program in `place`, under strace with `tracing` when it is given.
  testkit::RunResult RunIn(const Place& place, const std::vector<std::string>& tracing,
                           std::optional<microseconds> kill_after) {
    const Scenario& s = GetParam();
    std::vector<std::string> args;
    for (std::string arg : s.args) {
      if (arg.starts_with("{other}"))
        arg = place.other.string() + arg.substr(7);
      args.push_back(arg);
    }
    testkit::RunSpec run_spec{.program = s.program, .args = args, .cwd = place.root};
    run_spec.env = {{"DOS_ROOT", place.root.string()}};
    run_spec.kill_after = kill_after;
    run_spec.wrapped = false;  // a wrapper's own calls would be killed, not the program's
    if (!tracing.empty()) {
      run_spec.program = StracePath();
      run_spec.args = tracing;
      run_spec.args.push_back(testkit::ProgramPath(s.program).string());
      run_spec.args.insert(run_spec.args.end(), args.begin(), args.end());
      // LeakSanitizer cannot work under a tracer.
      const char* asan = std::getenv("ASAN_OPTIONS");
      run_spec.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
    }
    return testkit::Run(run_spec);
  }

  // How often the run makes each of the calls at which it is killed.
  std::map<std::string, int> CountCalls() {
    Place place = Fresh("count");
    const fs::path trace = scratch_ / "calls.trace";
    std::string calls;
    for (const std::string& call : kKillCalls) calls += (calls.empty() ? "" : ",") + call;
    testkit::RunResult result =
        RunIn(place, {"-f", "-qq", "-o", trace.string(), "-e", "trace=" + calls}, std::nullopt);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    std::map<std::string, int> counts;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      // "<process number> <call>(<arguments>) = <result>"
      std::istringstream words(line);
      std::string process, call;
      words >> process >> std::ws;
      std::getline(words, call, '(');
      if (std::find(kKillCalls.begin(), kKillCalls.end(), call) != kKillCalls.end())
        ++counts[call];
    }
    return counts;
  }

  // One killed run and the normal run after it; false once a check has failed.
  bool KillAndRecover(const std::string& point, const std::vector<std::string>& tracing,
                      std::optional<microseconds> kill_after, Tally& tally) {
    const Scenario& s = GetParam();
    SCOPED_TRACE(point);
    Place place = Fresh("run");
    testkit::RunResult killed = RunIn(place, tracing, kill_after);
    if (killed.exit_code == 128 + SIGKILL) {
      ++tally.killed;
    } else {
      EXPECT_EQ(killed.exit_code, 0) << killed.out << killed.err;
      ++tally.finished;
    }
    Trees trees{before_, after_, WithoutTemporaries(ReadPlace(place), s.fixed_temporaries)};
    CheckAll(trees, s.special);
    if (s.check_killed)
      s.check_killed(trees);

    testkit::RunResult next = RunIn(place, {}, std::nullopt);
    trees.now = ReadPlace(place);
    for (const std::string& fixed : s.fixed_temporaries) {
      EXPECT_FALSE(trees.now.contains(fixed)) << fixed << " left behind after the next run";
    }
    EXPECT_EQ(DeadTemporaries(place.root), std::vector<std::string>{});
    if (!place.other.empty()) {
      EXPECT_EQ(DeadTemporaries(place.other), std::vector<std::string>{});
    }
    trees.now = WithoutTemporaries(trees.now);
    if (s.check_recovered) {
      s.check_recovered(trees, next.exit_code);
    } else {
      EXPECT_EQ(next.exit_code, 0) << next.out << next.err;
    }
    for (const std::string& name : Differences(trees.now, after_)) {
      if (std::find(s.special.begin(), s.special.end(), name) == s.special.end()) {
        ADD_FAILURE() << name << " differs from the uninterrupted run's after the next run";
      }
    }
    return !HasFailure();
  }

  // Every file that has no rule of its own is the old one or the new one.
  static void CheckAll(const Trees& t, const std::vector<std::string>& special) {
    std::set<std::string> names;
    for (const Tree* tree : {&t.before, &t.after, &t.now}) {
      for (const auto& entry : *tree) names.insert(entry.first);
    }
    for (const std::string& name : names) {
      if (std::find(special.begin(), special.end(), name) != special.end())
        continue;
      EXPECT_TRUE(t.Now(name) == t.Before(name) || t.Now(name) == t.After(name))
          << name << " is neither the old file nor the new one";
    }
  }

  testkit::ScratchDir scratch_;
  OtherDir other_;
  Place base_;
  Tree before_, after_;
  microseconds duration_{};
};

TEST_P(KillTest, EveryFileIsOldOrNewAndTheNextRunFinishesTheWork) {
  const Scenario& s = GetParam();
  Tally at_calls, at_delays;
  if (StracePath().empty()) {
    std::cout << "strace is missing or may not trace here: only random delays\n";
  } else {
    for (const auto& [call, count] : CountCalls()) {
      for (int n = 1; n <= count; ++n) {
        const std::string point = call + " #" + std::to_string(n);
        if (!KillAndRecover(point,
                            {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                             "inject=" + call + ":signal=KILL:when=" + std::to_string(n)},
                            std::nullopt, at_calls)) {
          return;
        }
      }
    }
    // Killing works here at all: the first call of the run is never passed.
    EXPECT_GT(at_calls.killed, 0);
  }
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long long> delay(0, duration_.count() * 5 / 4);
  for (int i = 0; i < kRandomKills; ++i) {
    microseconds after(delay(random));
    if (!KillAndRecover("random delay " + std::to_string(after.count()) + " us", {}, after,
                        at_delays)) {
      return;
    }
  }
  std::cout << s.name << ": killed at calls " << at_calls.killed << " (finished "
            << at_calls.finished << "), after random delays " << at_delays.killed << " (finished "
            << at_delays.finished << ")\n";
  RecordProperty("killed_at_calls", at_calls.killed);
  RecordProperty("killed_after_delays", at_delays.killed);
}

INSTANTIATE_TEST_SUITE_P(Programs, KillTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& scenario) { return scenario.param.name; });

// A temporary whose name holds a number that no process can have is no temporary of a
// replacement: it is left alone, and the run goes on.
TEST(StaleTemporaries, NameWithAnImpossibleProcessNumberIsLeftAlone) {
  testkit::ScratchDir root;
  LogStation(root.path());
  const std::string stray = ".kqtrhist.qvx.99999999999999999999.tmp";
  testkit::WriteFile(root / stray, "not ours");
  testkit::RunResult result =
      testkit::Run({.program = "kqtr", .args = {"kqtr.rpt"}, .cwd = root.path()});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(testkit::ReadFile(root / stray), "not ours");
}

}  // namespace
}  // namespace faults
