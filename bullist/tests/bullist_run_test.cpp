// Whole-program runs of bullist over small backup trees made by each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "faults/fault_kit.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;
using testkit::Plus;

namespace {

constexpr size_t kCreditLines = 6;
const std::string kSignOff = "73.... de QK0QVX.  As MSYS develops, so do it's utilities!";
const std::vector<std::string> kImportHead = {
    "sb all @home",
    "Bulletin listing for BBS today",
    "Bulletin Listing for BBS (last 24 hours of operation",
    "",
};

std::string Progress(int count, const std::string& path) {
  return "******* " + std::to_string(count) + " *************************** cd" + path;
}

// A message file: a first line, the header line, a third line and some text.
std::string Message(const std::string& header) {
  // Line 1 carries a bulletin mark of its own: it must be passed over.
  return testkit::DosText({"B$ 815 from QK0QVX", header, "", "Text of the message."});
}

class BullistRun : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(mail_bak()); }

  fs::path mail_bak() const { return root_ / "msys" / "mail.bak"; }
  fs::path default_import() const { return root_ / "msys" / "a-import.txt"; }

  void AddMessage(const std::string& dir, const std::string& name, const std::string& bytes) {
    testkit::WriteFile(mail_bak() / dir / name, bytes);
  }

  testkit::RunResult RunBullist(const std::vector<std::string>& args = {}, fs::path cwd = {}) {
    testkit::RunSpec run_spec;
    run_spec.program = "bullist";
    run_spec.args = args;
    run_spec.cwd = cwd.empty() ? root_.path() : cwd;
    run_spec.env = {{"DOS_ROOT", root_.path().string()}};
    return testkit::Run(run_spec);
  }

  // The console lines after the credits notice.
  static std::vector<std::string> AfterCredits(const testkit::RunResult& result) {
    return result.OutLinesAfter(kCreditLines);
  }

  testkit::ScratchDir root_;
};

TEST_F(BullistRun, NoBackupDirectoriesGivesFrameAndEnd) {
  testkit::RunResult result = RunBullist();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(AfterCredits(result),
            (std::vector<std::string>{Progress(0, "\\MSYS\\mail.bak\\"), kSignOff}));
  EXPECT_EQ(testkit::ReadFile(default_import()), testkit::DosText(Plus(kImportHead, {"/EX"})));
}

TEST_F(BullistRun, ListsBulletinsReportsPrivateAndCountsFiles) {
  const std::string bulletin_col7 = "12345 B$ 230 ALL    ABCDE  XYZ    0312 Weekly news";
  const std::string title_dollar = "815 BN 230 ALL    ABCDE  XYZ    0312 Radio for $5";
  const std::string personal = "816 P$ 240 QK0QVX ABCDE  XYZ    0313 " + std::string(280, 'x');
  AddMessage("MSG1", "msg001.dat", Message(bulletin_col7));
  AddMessage("MSG1", "msg002.dat", Message(title_dollar));
  AddMessage("MSG1", "msg003.dat", Message("817 PN 250 QK0QVX ABCDE  XYZ    0314 Hello"));
  AddMessage("MSG1", "notes.txt", Message(bulletin_col7));  // not a message file name
  AddMessage("MSG2", "msg010.dat", Message(personal));
  AddMessage("MSG2", "msg011.dat", testkit::DosText({"only one line"}));
  fs::create_directories(mail_bak() / "MSG3");

  testkit::RunResult result = RunBullist();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(AfterCredits(result), (std::vector<std::string>{
                                      Progress(0, "\\MSYS\\mail.bak\\MSG1"),
                                      "msg001.dat is a bulletin",
                                      "msg003.dat is private... not written to file",
                                      Progress(4, "\\MSYS\\mail.bak\\MSG2"),
                                      "msg010.dat is a bulletin",
                                      "msg011.dat is private... not written to file",
                                      Progress(3, "\\MSYS\\mail.bak\\MSG3"),
                                      Progress(1, "\\MSYS\\mail.bak\\"),
                                      kSignOff,
                                  }));
  // Header lines stand as read, cut at 255 characters, in the order they were found.
  EXPECT_EQ(testkit::ReadFile(default_import()),
            testkit::DosText(Plus(kImportHead, {bulletin_col7, personal.substr(0, 255), "/EX"})));
}

// A relative parameter names the file in the directory the program starts in, although
// the walk changes directory before the first bulletin is written.
TEST_F(BullistRun, ParameterNamesTheImportFile) {
  const std::string bulletin = "815 B$ 230 ALL    ABCDE  XYZ    0312 Weekly news";
  AddMessage("MSG1", "msg001.dat", Message(bulletin));
  const std::string expected = testkit::DosText(Plus(kImportHead, {bulletin, "/EX"}));
  fs::create_directories(root_ / "work");

  struct Case {
    std::string arg;
    fs::path file;
  };
  for (const Case& c : {Case{"listing.txt", root_ / "work" / "listing.txt"},
                        Case{"\\MSYS\\Out.Txt", root_ / "msys" / "Out.Txt"}}) {
    SCOPED_TRACE(c.arg);
    testkit::RunResult result = RunBullist({c.arg}, root_ / "work");
    EXPECT_EQ(result.exit_code, 0) << result.out;
    ASSERT_TRUE(testkit::Exists(c.file));
    EXPECT_EQ(testkit::ReadFile(c.file), expected);
  }
  EXPECT_FALSE(testkit::Exists(default_import()));
  EXPECT_FALSE(testkit::Exists(mail_bak() / "MSG1" / "listing.txt"));
}

// Names that hold a backslash are entries of their own directory; read again as DOS paths
// they would lead to files outside the backups.
TEST_F(BullistRun, NamesWithBackslashesStayInTheirDirectory) {
  const std::string first = "815 B$ 230 ALL    ABCDE  XYZ    0312 First";
  const std::string second = "816 B$ 231 ALL    ABCDE  XYZ    0312 Second";
  AddMessage("MSG1", "msg\\..\\..\\..\\secret.dat", Message(first));
  AddMessage("MSG\\..\\..\\outside", "msg001.dat", Message(second));
  const std::string outside = Message("900 B$ 1 ALL    ABCDE  XYZ    0312 Not a backup");
  testkit::WriteFile(root_ / "secret.dat", outside);
  testkit::WriteFile(root_ / "msys" / "outside" / "msg001.dat", outside);

  testkit::RunResult result = RunBullist();
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(AfterCredits(result), (std::vector<std::string>{
                                      Progress(0, "\\MSYS\\mail.bak\\MSG1"),
                                      "msg\\..\\..\\..\\secret.dat is a bulletin",
                                      Progress(2, "\\MSYS\\mail.bak\\MSG\\..\\..\\outside"),
                                      "msg001.dat is a bulletin",
                                      Progress(2, "\\MSYS\\mail.bak\\"),
                                      kSignOff,
                                  }));
  EXPECT_EQ(testkit::ReadFile(default_import()),
            testkit::DosText(Plus(kImportHead, {first, second, "/EX"})));
}

// A backup directory that the run may not read is named on standard error with the reason;
// the others are still listed, the listing is ended, and the run ends with access denied.
TEST_F(BullistRun, UnreadableDirectoryIsReportedAndTheOthersListed) {
  if (!faults::UnprivilegedRunsWork())
    GTEST_SKIP() << "the programs cannot run as another user here";
  const std::string first = "815 B$ 230 ALL    ABCDE  XYZ    0312 First";
  const std::string last = "817 B$ 232 ALL    ABCDE  XYZ    0312 Last";
  AddMessage("MSG1", "msg001.dat", Message(first));
  AddMessage("MSG2", "msg001.dat", Message("816 B$ 231 ALL    ABCDE  XYZ    0312 Hidden"));
  AddMessage("MSG3", "msg001.dat", Message(last));
  faults::OpenToAll(root_.path());
  fs::permissions(mail_bak() / "MSG2", fs::perms::none);
  testkit::RunSpec run_spec{.program = "bullist", .cwd = root_.path()};
  run_spec.env = {{"DOS_ROOT", root_.path().string()}};
  run_spec.run_as = faults::UnprivilegedUser();
  testkit::RunResult result = testkit::Run(run_spec);
  fs::permissions(mail_bak() / "MSG2", fs::perms::all);
  EXPECT_EQ(result.exit_code, 5) << result.out << result.err;
  EXPECT_NE(result.err.find("\\MSYS\\mail.bak\\MSG2"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << result.err;
  EXPECT_EQ(testkit::ReadFile(default_import()),
            testkit::DosText(Plus(kImportHead, {first, last, "/EX"})));
  EXPECT_EQ(result.OutLines().back(), kSignOff);
}

TEST_F(BullistRun, ImportDirectoryMissingEndsBeforeTheWalk) {
  AddMessage("MSG1", "msg001.dat", Message("815 B$ 230 ALL    ABCDE  XYZ    0312 News"));
  testkit::RunResult result = RunBullist({"\\nowhere\\a-import.txt"});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(AfterCredits(result), std::vector<std::string>{}) << result.out;
  // The report, on standard error, names the Linux file of the import file.
  EXPECT_EQ(result.err, "Runtime error 3 at create \\nowhere\\a-import.txt (" +
                            (root_ / "nowhere" / "a-import.txt").string() + ").\n");
  EXPECT_FALSE(testkit::Exists(root_ / "nowhere"));
}

// The import file appears whole or not at all: a run that fails leaves the import file of
// the run before as it was, or none when there was none, and no temporary beside it.
TEST_F(BullistRun, FailingRunLeavesTheImportFileAsItWas) {
  const std::string earlier = testkit::DosText(Plus(kImportHead, {"an earlier listing", "/EX"}));
  struct Case {
    const char* name;
    bool as_other_user;
    void (*arrange)(const fs::path& mail_bak);
    int exit_code;
  };
  const Case cases[] = {
      {"no backups", false, [](const fs::path& mail_bak) { fs::remove_all(mail_bak); }, 3},
      {"a message that cannot be read", true,
       [](const fs::path& mail_bak) {
         testkit::WriteFile(mail_bak / "MSG2" / "msg002.dat", Message("816 B$ 1 ALL X Y 0312 Z"));
         fs::permissions(mail_bak / "MSG2" / "msg002.dat", fs::perms::none);
       },
       5},
  };
  for (const Case& c : cases) {
    for (bool had_one : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (had_one ? ", an earlier import file" : ", none"));
      if (c.as_other_user && !faults::UnprivilegedRunsWork())
        continue;
      fs::remove_all(root_ / "msys");
      AddMessage("MSG1", "msg001.dat", Message("815 B$ 230 ALL    ABCDE  XYZ    0312 News"));
      if (had_one)
        testkit::WriteFile(default_import(), earlier);
      testkit::RunSpec run_spec{.program = "bullist", .cwd = root_.path()};
      run_spec.env = {{"DOS_ROOT", root_.path().string()}};
      if (c.as_other_user) {
        faults::OpenToAll(root_.path());
        run_spec.run_as = faults::UnprivilegedUser();
      }
      c.arrange(mail_bak());
      testkit::RunResult result = testkit::Run(run_spec);
      EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
      if (had_one) {
        EXPECT_EQ(testkit::ReadFile(default_import()), earlier);
      } else {
        EXPECT_FALSE(testkit::Exists(default_import()));
      }
      EXPECT_EQ(faults::DeadTemporaries(root_.path()), std::vector<std::string>{});
    }
  }
}

// A link at the import file's name, planted or left over, is replaced by the new import
// file: the run never writes through it to a file elsewhere, nor creates one there.
TEST_F(BullistRun, LinkAtTheImportNameIsReplacedNotWrittenThrough) {
  testkit::ScratchDir elsewhere;
  const fs::path victim = elsewhere / "victim";
  for (bool leads_to_a_file : {true, false}) {
    SCOPED_TRACE(leads_to_a_file ? "a link to a file" : "a link that leads nowhere");
    fs::remove_all(root_ / "msys");
    fs::remove(victim);
    AddMessage("MSG1", "msg001.dat", Message("815 B$ 230 ALL    ABCDE  XYZ    0312 News"));
    if (leads_to_a_file)
      testkit::WriteFile(victim, "precious\n");
    fs::create_symlink(victim, default_import());
    testkit::RunResult result = RunBullist();
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_FALSE(fs::is_symlink(default_import()));
    EXPECT_EQ(testkit::DosLines(testkit::ReadFile(default_import())),
              Plus(kImportHead, {"815 B$ 230 ALL    ABCDE  XYZ    0312 News", "/EX"}));
    if (leads_to_a_file) {
      EXPECT_EQ(testkit::ReadFile(victim), "precious\n");
    } else {
      EXPECT_FALSE(testkit::Exists(victim));
    }
    EXPECT_EQ(fs::directory_iterator(elsewhere.path()) == fs::directory_iterator(),
              !leads_to_a_file);
  }
}

// The header lines are read on several threads where the run may start them: a run on one
// processor, which reads every message itself, and one under a process limit that refuses
// threads list the same, and a message that may not be read ends each of them at the same
// line, the import file left as it was. The runs are another user's, for whom the limit and
// the unreadable message hold.
TEST_F(BullistRun, ThreadsListWhatOneThreadLists) {
  if (!faults::UnprivilegedRunsWork())
    GTEST_SKIP() << "the programs cannot run as another user here";
  const std::string kinds[] = {"B$ 230 ALL    ABCDE  XYZ    0312 News",
                               "PN 250 QK0QVX ABCDE  XYZ    0314 Hello",
                               "BN 230 ALL    ABCDE  XYZ    0312 Radio for $5"};
  for (int dir = 1; dir <= 3; ++dir) {
    for (int i = 0; i < 300; ++i) {
      const std::string number = std::to_string(dir * 1000 + i);
      AddMessage("MSG" + std::to_string(dir), "msg" + number + ".dat",
                 Message(number + " " + kinds[i % 3]));
    }
  }
  faults::OpenToAll(root_.path());
  struct Way {
    const char* name;
    std::string program;
    std::vector<std::string> args;
  };
  const std::string bullist = testkit::ProgramPath("bullist").string();
  const Way ways[] = {{"all processors", bullist, {}},
                      {"one processor", "/usr/bin/taskset", {"-c", "0", bullist}},
                      {"two processes", "/usr/bin/prlimit", {"--nproc=2", bullist}}};
  for (bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "a message that may not be read" : "every message read");
    if (broken)
      fs::permissions(mail_bak() / "MSG2" / "msg2150.dat", fs::perms::none);
    std::optional<testkit::RunResult> first;
    std::string first_import;
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      fs::remove(default_import());
      testkit::RunSpec run_spec{.program = way.program,
                                .args = way.args,
                                .cwd = root_.path(),
                                .env = {{"DOS_ROOT", root_.path().string()}},
                                .run_as = faults::UnprivilegedUser(),
                                .wrapped = false};
      // LeakSanitizer needs a thread of its own, which the limit may refuse.
      const char* asan = std::getenv("ASAN_OPTIONS");
      run_spec.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
      testkit::RunResult result = testkit::Run(run_spec);
      EXPECT_EQ(result.exit_code, broken ? 5 : 0) << result.err;
      EXPECT_EQ(testkit::Exists(default_import()), !broken);
      const std::string import =
          testkit::Exists(default_import()) ? testkit::ReadFile(default_import()) : "";
      if (!first) {
        first = result;
        first_import = import;
        EXPECT_GT(result.OutLines().size(), broken ? 300u : 600u);
        continue;
      }
      EXPECT_EQ(result.out, first->out);
      EXPECT_EQ(result.err, first->err);
      EXPECT_EQ(import, first_import);
    }
  }
}

}  // namespace
