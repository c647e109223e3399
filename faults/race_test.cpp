// Two runs of the programs at the same moment, as cron and a sysop start them, of one
// program or of two, of one user or of two: whatever the order in which they meet, the
// files come out as after the two runs one after the other, in one order or the other.
// And a run that finds a directory it changes locked waits, says so once, and gives up
// after the bound with nothing changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_kit.h"
#include "testkit/testkit.h"

namespace faults {
namespace {

// Enough rounds that the programs without locks mixed their files in most of them, few
// enough for a few seconds a case.
constexpr int kRounds = 12;

std::vector<std::string> Messages(const std::string& word, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(10000 + i);
    lines.push_back(
        n + (i % 3 ? " B$ 1200 ALL    QK6LMN QK3MB  1219 " : " P  300 QK0QVX QX1AB  QX1AB  1219 ") +
        word + " " + n);
  }
  return lines;
}

void ArrangeLists(const fs::path& root) {
  testkit::WriteFile(root / "msglist.dat", testkit::DosText(Messages("New", 3000)));
  testkit::WriteFile(root / "msglist.bull", testkit::DosText(Messages("Old", 2000)));
  testkit::WriteFile(root / "msglist.sp", testkit::DosText(Messages("Older", 2000)));
}

// A long bulletin list with every line twice, so that zaptwins has much to drop and to
// tell, and a few new messages to sort into it.
void ArrangeListWithTwins(const fs::path& root) {
  std::vector<std::string> twice;
  for (const std::string& line : Messages("Old", 40000)) {
    twice.push_back(line);
    twice.push_back(line);
  }
  testkit::WriteFile(root / "msglist.bull", testkit::DosText(twice));
  testkit::WriteFile(root / "msglist.dat", testkit::DosText(Messages("New", 20)));
  testkit::WriteFile(root / "msglist.sp", testkit::DosText(Messages("Older", 20)));
}

// Sorted lists of calls, each call twice, different in the two files.
void ArrangeTwoSortedFiles(const fs::path& root) {
  for (const char* name : {"a.srt", "b.srt"}) {
    std::vector<std::string> calls;
    for (int i = 0; i < 20000; ++i)
      calls.push_back(std::string("Q") + name[0] + std::to_string(10000 + i / 2));
    testkit::WriteFile(root / name, testkit::DosText(calls));
  }
}

// Many messages in two sections, half of them old enough to go.
void ArrangeSections(const fs::path& root) {
  std::vector<SectionMessage> messages;
  for (const char* section : {"NEWS", "TECH"}) {
    for (int i = 0; i < 16; ++i) {
      const std::string n = std::to_string(100 + i);
      messages.push_back({section, "msg" + n + ".dat",
                          n + " B$ 230 ALL    ABCDE  XYZ    0311 " + section + " " + n,
                          i % 2 ? 1 : 90});
    }
  }
  SectionStation(root, messages);
}

// Two texts of different files that carry the same name, DATA.BIN.
void ArrangeTwoEncodedTexts(const fs::path& root) {
  for (const char* which : {"a", "b"}) {
    const fs::path dir = root / (std::string("enc") + which);
    std::string bytes;
    for (int i = 0; i < 20'000; ++i)
      bytes.push_back(static_cast<char>((i * (which[0] - 90)) % 251));
    testkit::WriteFile(dir / "DATA.BIN", bytes);
    testkit::RunResult encoded = testkit::Run(
        {.program = "z3k", .args = {"E", "DATA.BIN", "Y", "."}, .cwd = dir, .wrapped = false});
    ASSERT_EQ(encoded.exit_code, 0) << encoded.out;
    fs::rename(dir / "DATA.Z3K", root / (std::string(which) + ".z3k"));
    fs::remove_all(dir);
  }
  fs::create_directories(root / "out");
}

void ArrangeBackups(const fs::path& root) {
  BackupStation(root);
  // More bulletins, so that the two runs' listings overlap in time.
  for (int i = 0; i < 150; ++i) {
    const std::string n = std::to_string(2000 + i);
    testkit::WriteFile(root / "msys" / "mail.bak" / "MSG3" / ("msg" + n + ".dat"),
                       testkit::DosText({n + " QK6LMN > ALL",
                                         n + " B$ 930 ALL    QK6LMN QK3MB  1219 Bulletin " + n,
                                         "The text.", "73"}));
  }
  fs::create_directories(root / "post");
}

// Bulletins in the backups that q7files copies into a section that q7ftool looks after.
void ArrangeCopiesIntoASection(const fs::path& root) {
  ArrangeBackups(root);
  ArrangeSections(root);
  testkit::WriteFile(root / "q7files.dat",
                     testkit::DosText({"TYPE=B$ PATH=c:\\msys\\files\\NEWS\\", ""}));
}

// A station where another user runs the programs: everything open to all but what
// `close` takes away again.
void OpenToAllBut(const fs::path& root, const std::vector<std::string>& closed) {
  OpenToAll(root);
  for (const std::string& dir : closed)
    fs::permissions(root / dir, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
}

struct RaceCase {
  const char* name;
  void (*arrange)(const fs::path& root);
  std::vector<std::string> first;  // program and arguments
  std::vector<std::string> second;
  int rounds = kRounds;
  // The first run is root's with umask 077 (which makes every new file its own alone), the
  // second another user's, on a station where `permissions` has set what that user may do.
  void (*permissions)(const fs::path& root) = nullptr;
};

void PrintTo(const RaceCase& c, std::ostream* os) {
  *os << c.name;
}

const RaceCase kRaces[] = {
    {"Q7ftoolTwice", ArrangeSections, {"q7ftool"}, {"q7ftool"}},
    {"ConhistPurgeBesideAPlainRun",
     [](const fs::path& root) { LogStation(root); },
     {"conhist", "purged.rpt", "Purge", "User"},
     {"conhist", "plain.rpt"}},
    {"ZaptwinsTwoInputsInOneDirectory",
     ArrangeTwoSortedFiles,
     {"zaptwins", "a.srt"},
     {"zaptwins", "b.srt"}},
    // Both decodes must find the output missing before either creates it, a short moment:
    // many quick rounds.
    {"Z3kDecodesOfTwoTextsOfOneName",
     ArrangeTwoEncodedTexts,
     {"z3k", "D", "a.z3k", "N", "out"},
     {"z3k", "D", "b.z3k", "N", "out"},
     80},
    {"Q7filesCopyingIntoASectionBesideQ7ftool",
     ArrangeCopiesIntoASection,
     {"q7files"},
     {"q7ftool"}},
    {"BullistTwiceIntoOneImportFile",
     ArrangeBackups,
     {"bullist", "c:\\post\\import.txt"},
     {"bullist", "c:\\post\\import.txt"}},
    // The file that zaptwins rewrites is the one msgsplit appends to.
    {"ZaptwinsOnTheBulletinListBesideMsgsplit",
     ArrangeListWithTwins,
     {"zaptwins", "msglist.bull"},
     {"msgsplit"}},
    {"ConhistPurgeOfRootBesideAnotherUsersRun",
     [](const fs::path& root) { LogStation(root); },
     {"conhist", "purged.rpt", "Purge", "User"},
     {"conhist", "plain.rpt"},
     kRounds,
     [](const fs::path& root) {
       OpenToAllBut(root, {});
       // What an earlier version left there: a lock file that only root may open.
       testkit::WriteFile(root / ".mconhist.qvx.lock", "");
       fs::permissions(root / ".mconhist.qvx.lock", fs::perms::owner_read | fs::perms::owner_write);
     }},
    // Nothing can be created in \msys\files by the other user, only in its sections.
    {"Q7ftoolOfRootBesideAnotherUsersWhereTheSectionsLieClosed",
     ArrangeSections,
     {"q7ftool"},
     {"q7ftool"},
     kRounds,
     [](const fs::path& root) { OpenToAllBut(root, {"msys/files"}); }},
};

testkit::RunSpec SpecIn(const fs::path& root, const std::vector<std::string>& command) {
  return {.program = command[0],
          .args = {command.begin() + 1, command.end()},
          .cwd = root,
          .env = {{"DOS_ROOT", root.string()}},
          .wrapped = false};
}

// The run with umask 077, by way of the shell.
testkit::RunSpec WithOwnFilesOnly(testkit::RunSpec run_spec) {
  run_spec.args.insert(run_spec.args.begin(), {"-c", "umask 077 && exec \"$0\" \"$@\"",
                                               testkit::ProgramPath(run_spec.program).string()});
  run_spec.program = "/bin/sh";
  return run_spec;
}

// The two runs of a case on the station at `root`.
std::vector<testkit::RunSpec> RunSpecsOf(const RaceCase& c, const fs::path& root) {
  std::vector<testkit::RunSpec> run_specs = {SpecIn(root, c.first), SpecIn(root, c.second)};
  if (c.permissions) {
    run_specs[0] = WithOwnFilesOnly(run_specs[0]);
    run_specs[1].run_as = UnprivilegedUser();
  }
  return run_specs;
}

// What two runs leave: the files, and their exit codes in order.
struct Outcome {
  Tree tree;
  std::vector<int> exit_codes;
};

class RaceTest : public ::testing::TestWithParam<RaceCase> {
 protected:
  void SetUp() override {
    if (GetParam().permissions) {
      if (!UnprivilegedUser() || !UnprivilegedRunsWork())
        GTEST_SKIP() << "needs root and a user without its rights";
      fs::permissions(scratch_.path(), fs::perms::all);
    }
    GetParam().arrange(scratch_ / "base");
    // One after the other, in both orders.
    for (bool first_first : {true, false}) {
      const fs::path root = Fresh("serial");
      std::vector<testkit::RunSpec> run_specs = RunSpecsOf(GetParam(), root);
      if (!first_first)
        std::swap(run_specs[0], run_specs[1]);
      std::vector<int> codes;
      for (const testkit::RunSpec& run_spec : run_specs)
        codes.push_back(testkit::Run(run_spec).exit_code);
      std::sort(codes.begin(), codes.end());
      serial_.push_back({ReadTree(root), codes});
    }
  }

  fs::path Fresh(const std::string& name) {
    const fs::path root = scratch_ / name;
    fs::remove_all(root);
    CopyTree(scratch_ / "base", root);
    if (GetParam().permissions)
      GetParam().permissions(root);
    return root;
  }

  // True when the outcome is that of the runs one after the other.
  bool AsOneAfterTheOther(const Outcome& outcome) const {
    return std::any_of(serial_.begin(), serial_.end(), [&](const Outcome& serial) {
      return serial.tree == outcome.tree && serial.exit_codes == outcome.exit_codes;
    });
  }

  testkit::ScratchDir scratch_;
  std::vector<Outcome> serial_;
};

TEST_P(RaceTest, TwoRunsTogetherLeaveWhatTheyLeaveOneAfterTheOther) {
  int mixed = 0;
  std::string first_difference;
  for (int round = 0; round < GetParam().rounds; ++round) {
    const fs::path root = Fresh("together");
    const std::vector<testkit::RunResult> results = RunTogether(RunSpecsOf(GetParam(), root));
    Outcome outcome{ReadTree(root), {}};
    for (const testkit::RunResult& result : results) outcome.exit_codes.push_back(result.exit_code);
    std::sort(outcome.exit_codes.begin(), outcome.exit_codes.end());
    if (!AsOneAfterTheOther(outcome)) {
      ++mixed;
      if (first_difference.empty()) {
        for (const std::string& path : Differences(outcome.tree, serial_[0].tree))
          first_difference += " " + path;
        first_difference += "; exit codes";
        for (int code : outcome.exit_codes) first_difference += " " + std::to_string(code);
        for (const testkit::RunResult& result : results)
          first_difference += "\n" + result.out + result.err;
      }
    }
  }
  std::cout << GetParam().name << ": " << mixed << " of " << GetParam().rounds << " rounds mixed\n";
  EXPECT_EQ(mixed, 0) << "differs from one after the other in:" << first_difference;
}

INSTANTIATE_TEST_SUITE_P(Programs, RaceTest, ::testing::ValuesIn(kRaces),
                         [](const auto& race) { return std::string(race.param.name); });

// ----------------------------------------------------------------------------------------
// A lock held by another run.

struct HeldCase {
  const char* name;
  void (*arrange)(const fs::path& root);
  std::vector<std::string> command;
  std::string lock_dir;  // the directory another run holds, relative to the station's root
  std::string guarded;   // as the run names it
  int exit_code;
  std::string keys{};
};

void PrintTo(const HeldCase& c, std::ostream* os) {
  *os << c.name;
}

void ArrangeOneSection(const fs::path& root) {
  SectionStation(root, {{"NEWS", "msg001.dat", "815 B$ 230 ALL    ABCDE  XYZ    0311 Kept", 1},
                        {"NEWS", "msg002.dat", "816 B$ 231 ALL    ABCDE  XYZ    0310 Old", 90}});
}

void ArrangeSorted(const fs::path& root) {
  testkit::WriteFile(root / "data" / "calls.srt", testkit::DosText({"QX1AB", "QX1AB", "QX2AB"}));
}

void ArrangeLog(const fs::path& root) {
  LogStation(root);
  fs::create_directories(root / "post");
  testkit::WriteFile(root / "kwb.dat", "the report of an earlier run\r\n");
}

void ArrangeImport(const fs::path& root) {
  BackupStation(root);
  testkit::WriteFile(root / "post" / "import.txt", "the listing of an earlier run\r\n");
}

void ArrangeEncoded(const fs::path& root) {
  testkit::WriteFile(root / "DATA.BIN", "the bytes to send");
  testkit::RunResult encoded = testkit::Run(
      {.program = "z3k", .args = {"E", "DATA.BIN", "Y", "."}, .cwd = root, .wrapped = false});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.out;
  fs::rename(root / "DATA.Z3K", root / "data.z3k");
  fs::remove(root / "DATA.BIN");
  fs::create_directories(root / "out");
}

const HeldCase kHeld[] = {
    {"Kqtr", ArrangeLog, {"kqtr", "kqtr.rpt"}, ".", "kqtrhist.qvx", 32},
    {"KqtrReportElsewhere", ArrangeLog, {"kqtr", "post/kqtr.rpt"}, "post", "post/kqtr.rpt", 32},
    {"ConhistPurge", ArrangeLog, {"conhist", "c.rpt", "Purge", "User"}, ".", "mconhist.qvx", 32},
    {"Kwb", ArrangeLog, {"kwb"}, ".", "kwb.dat", 32, "  msys.log\n2\n7\n 7\n"},
    // The save file is asked for in the menu: kwb tells why it cannot have it and goes on.
    {"KwbSaveFile",
     ArrangeLog,
     {"kwb"},
     ".",
     "save.txt",
     0,
     "  msys.log\n1\n8\nsave.txt\n \n11\n7\n"},
    {"Msgsplit", ArrangeLists, {"msgsplit"}, ".", "msglist.bull", 32},
    // zaptwins writes its temporary in the current directory and replaces its input in the
    // input's own.
    {"ZaptwinsTemporary", ArrangeSorted, {"zaptwins", "data/calls.srt"}, ".", "dupes.du#", 32},
    {"ZaptwinsInput", ArrangeSorted, {"zaptwins", "data/calls.srt"}, "data", "data/calls.srt", 32},
    {"Q7ftool", ArrangeOneSection, {"q7ftool"}, "msys/files/NEWS", "\\MSYS\\files\\NEWS", 32},
    {"Q7files", BackupStation, {"q7files"}, "out", "c:\\out\\", 32},
    {"Bullist",
     ArrangeImport,
     {"bullist", "c:\\post\\import.txt"},
     "post",
     "c:\\post\\import.txt",
     32},
    // z3k tells its failures itself and ends with its own exit code.
    {"Z3kDecode", ArrangeEncoded, {"z3k", "D", "data.z3k", "N", "out"}, "out", "OUT\\DATA.BIN", 1},
};

class HeldLockTest : public ::testing::TestWithParam<HeldCase> {};

size_t Occurrences(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

TEST_P(HeldLockTest, TheRunWaitsSaysSoOnceAndGivesUpChangingNothing) {
  const HeldCase& c = GetParam();
  testkit::ScratchDir scratch;
  const fs::path root = scratch / "station";
  c.arrange(root);
  // Another run holds the lock, as a run of the program would.
  const int held = ::open((root / c.lock_dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const Tree before = ReadTree(root);

  testkit::RunSpec run_spec = SpecIn(root, c.command);
  run_spec.env["QVX_LOCK_WAIT"] = "1";
  if (!c.keys.empty())
    run_spec.input = c.keys;
  const auto started = std::chrono::steady_clock::now();
  const testkit::RunResult result = testkit::Run(run_spec);
  const auto waited = std::chrono::steady_clock::now() - started;
  ::close(held);

  EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
  EXPECT_GE(waited, std::chrono::seconds(1));
  EXPECT_EQ(Occurrences(result.err, "Another run is using " + c.guarded +
                                        "; waiting up to 1 second for it to finish.\n"),
            1u)
      << result.err;
  EXPECT_NE((result.out + result.err)
                .find("Another run is still using " + c.guarded +
                      " after 1 second; nothing was changed."),
            std::string::npos)
      << result.out << result.err;
  if (c.exit_code == 32) {
    EXPECT_NE(result.err.find("Runtime error 32 at lock " + c.guarded + " ("), std::string::npos)
        << result.err;
  }
  EXPECT_EQ(Differences(ReadTree(root), before), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Programs, HeldLockTest, ::testing::ValuesIn(kHeld),
                         [](const auto& race) { return std::string(race.param.name); });

}  // namespace
}  // namespace faults

namespace faults {
namespace {

// A kwb session keeps its save file open while the sysop reads, for hours perhaps: the
// other programs go on changing that directory meanwhile, and only another session that
// would save into the same file is kept out.
TEST(SaveFileOfAnOpenSession, LeavesTheDirectoryFreeAndTheFileToTheSession) {
  testkit::ScratchDir scratch;
  const fs::path root = scratch / "station";
  ArrangeLog(root);
  const std::string open_save = "  msys.log\n1\n8\nsave.txt\n";
  testkit::RunSpec session = SpecIn(root, {"/bin/sh"});
  session.args = {"-c",
                  "(printf '" + open_save + "5\\nqx\\n \\n'; sleep 4; printf '11\\n7\\n') | \"$0\"",
                  testkit::ProgramPath("kwb").string()};
  Background first(session);
  for (int i = 0; i < 200 && !testkit::Exists(root / "save.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(testkit::Exists(root / "save.txt"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  testkit::RunSpec kqtr = SpecIn(root, {"kqtr", "kqtr.rpt"});
  kqtr.env["QVX_LOCK_WAIT"] = "1";
  const testkit::RunResult counted = testkit::Run(kqtr);
  EXPECT_EQ(counted.exit_code, 0) << counted.err;

  testkit::RunSpec second = SpecIn(root, {"kwb"});
  second.env["QVX_LOCK_WAIT"] = "1";
  second.input = open_save + "y\n11\n7\n";
  const testkit::RunResult refused = testkit::Run(second);
  EXPECT_EQ(refused.exit_code, 0);
  EXPECT_NE((refused.out + refused.err)
                .find("Another run is still using save.txt after 1 second; nothing was changed."),
            std::string::npos)
      << refused.out << refused.err;

  EXPECT_EQ(first.Wait().exit_code, 0);
  EXPECT_FALSE(testkit::ReadFile(root / "save.txt").empty());
}

}  // namespace
}  // namespace faults

namespace faults {
namespace {

// A directory renamed away while a run waits for its lock, and a new one made in its place
// that another run holds. The waiting run changes the directory its path leads to: from
// the root, the new one, whose lock it then waits for and gives up changing nothing; from
// the current directory, the renamed one, which it changes at once.
struct ReplacedCase {
  const char* name;
  std::vector<std::string> command;
  std::string dir;  // relative to the station's root; the run's current directory as well
  std::string cwd;  // relative to the station's root
  int exit_code;
  std::string changed_file;  // in the renamed directory when the run went on, else empty
};

void PrintTo(const ReplacedCase& c, std::ostream* os) {
  *os << c.name;
}

const ReplacedCase kReplaced[] = {
    {"PathFromTheRoot", {"bullist", "c:\\post\\import.txt"}, "post", "", 32, ""},
    {"CurrentDirectory", {"kqtr", "kqtr.rpt"}, "post", "post", 0, "kqtrhist.qvx"},
};

class DirectoryReplacedDuringTheWait : public ::testing::TestWithParam<ReplacedCase> {};

TEST_P(DirectoryReplacedDuringTheWait, TheLockIsTakenOfTheOneTheRunChanges) {
  const ReplacedCase& c = GetParam();
  testkit::ScratchDir scratch;
  const fs::path root = scratch / "station";
  ArrangeImport(root);
  LogStation(root / "post", false);
  const fs::path dir = root / c.dir;
  const int old_dir = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(old_dir, 0);
  ASSERT_EQ(::flock(old_dir, LOCK_EX), 0);

  testkit::RunSpec run_spec = SpecIn(root, c.command);
  run_spec.cwd = root / c.cwd;
  run_spec.env["QVX_LOCK_WAIT"] = "2";
  Background waiting(run_spec);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const fs::path renamed = root / (c.dir + ".old");
  fs::rename(dir, renamed);
  fs::create_directories(dir);
  testkit::WriteFile(dir / "import.txt", "the listing of the newer run\r\n");
  const Tree newer = ReadTree(dir);
  const int new_dir = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(new_dir, 0);
  ASSERT_EQ(::flock(new_dir, LOCK_EX), 0);
  ::close(old_dir);

  const testkit::RunResult result = waiting.Wait();
  ::close(new_dir);
  EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
  EXPECT_EQ(Differences(ReadTree(dir), newer), std::vector<std::string>{});
  if (c.changed_file.empty()) {
    EXPECT_EQ(testkit::ReadFile(renamed / "import.txt"), "the listing of an earlier run\r\n");
  } else {
    EXPECT_TRUE(testkit::Exists(renamed / c.changed_file));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, DirectoryReplacedDuringTheWait, ::testing::ValuesIn(kReplaced),
                         [](const auto& replaced) { return std::string(replaced.param.name); });

}  // namespace
}  // namespace faults

namespace faults {
namespace {

// The nightly batch keeps its reports directory locked while its steps run. Where that is
// the directory the steps change themselves, they change it as part of the batch's run:
// each takes the lock at once, where it waited for its own batch and gave up.
TEST(BatchReportsInTheStationDirectory, EveryStepTakesTheBatchsLockAtOnce) {
  testkit::ScratchDir scratch;
  const fs::path root = scratch / "station";
  LogStation(root / "msys");
  BackupStation(root);
  fs::create_directories(root / "msys" / "files");
  fs::create_directories(root / "msys" / "pas");
  testkit::WriteFile(scratch / "daily.conf", "DOS_ROOT=" + root.string() + "\nREPORTS=\\msys\n");
  testkit::RunSpec batch{.program = "qvx-daily",
                         .args = {"--config", (scratch / "daily.conf").string()},
                         .cwd = root,
                         .env = {{"QVX_LOCK_WAIT", "1"}},
                         .wrapped = false};
  const testkit::RunResult result = testkit::Run(batch);
  const std::vector<std::string> last_run =
      testkit::DosLines(testkit::ReadFile(root / "msys" / "last-run"));
  for (const std::string step : {"kqtr 0 ", "conhist 0 ", "q7ftool 0 "}) {
    EXPECT_TRUE(std::any_of(last_run.begin(), last_run.end(),
                            [&](const std::string& line) { return line.starts_with(step); }))
        << step << "\n"
        << testkit::ReadFile(root / "msys" / "last-run") << result.err;
  }
  EXPECT_EQ(result.err.find("32"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace faults
