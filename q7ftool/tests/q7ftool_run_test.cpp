// Whole-program runs of q7ftool over small section trees made by each test, with the
// clock fixed and the file dates set in UTC.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "faults/fault_kit.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;
using testkit::Plus;

namespace {

constexpr size_t kCreditLines = 6;
const std::string kSignOff = "73.... de QK0QVX.  As MSYS develops, so do it's utilities!";
const std::vector<std::string> kListHead = {"DIRECTORY FOR MAIL FILES PLACED IN THIS SECTION", "",
                                            ""};
const std::vector<std::string> kDeletionHead = {"LIST OF MESSAGES DELETED BY Q7FTOOL:", ""};

std::string Progress(int count, const std::string& section) {
  return "******* " + std::to_string(count) + " *************************** cd\\MSYS\\files\\" +
         section;
}

// Sets a file's last change to "yyyy-mm-dd hh:mm:ss" in UTC.
void SetStamp(const fs::path& file, const std::string& utc) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  ASSERT_EQ(std::sscanf(utc.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << utc;
  using namespace std::chrono;
  sys_seconds t =
      sys_days{year{y} / month{static_cast<unsigned>(mo)} / day{static_cast<unsigned>(d)}} +
      hours{h} + minutes{mi} + seconds{s};
  fs::last_write_time(file, file_clock::from_sys(t));
}

std::set<std::string> NamesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

class Q7ftoolRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testkit::HaveFakeTime())
      GTEST_SKIP() << "faketime is not installed";
    fs::create_directories(files_dir());
    fs::create_directories(root_ / "msys" / "pas");
  }

  fs::path files_dir() const { return root_ / "msys" / "files"; }
  fs::path section(const std::string& name) const { return files_dir() / name; }

  // A message file as the extractor copies it: the header line first.
  void AddMessage(const std::string& sect, const std::string& name, const std::string& first_line,
                  const std::string& utc) {
    fs::path file = section(sect) / name;
    testkit::WriteFile(file, testkit::DosText({first_line, "", "Text of the message."}));
    SetStamp(file, utc);
  }

  void WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
    testkit::WriteFile(file, testkit::DosText(lines));
  }

  std::vector<std::string> Lines(const fs::path& file) {
    return testkit::DosLines(testkit::ReadFile(file));
  }

  testkit::RunResult RunTool(const std::string& today, const std::vector<std::string>& args = {}) {
    testkit::RunSpec run_spec;
    run_spec.program = "q7ftool";
    run_spec.args = args;
    run_spec.cwd = root_.path();
    // faketime shifts the file dates that stat gives unless told not to.
    run_spec.env = {{"DOS_ROOT", root_.path().string()}, {"TZ", "UTC"}, {"NO_FAKE_STAT", "1"}};
    run_spec.fake_time = today;
    return testkit::Run(run_spec);
  }

  // The console lines after the credits notice.
  static std::vector<std::string> AfterCredits(const testkit::RunResult& result) {
    return result.OutLinesAfter(kCreditLines);
  }

  testkit::ScratchDir root_;
};

TEST_F(Q7ftoolRun, DefaultLimitKeepsAge30AndDeletesAge31) {
  AddMessage("NEWS", "msg001.dat", "815 B$ 230 ALL    ABCDE  XYZ    0311 Kept",
             "2027-03-11 07:05:09");
  AddMessage("NEWS", "msg002.dat", "816 B$ 231 ALL    ABCDE  XYZ    0310 Old",
             "2027-03-10 18:00:00");
  AddMessage("NEWS", "msg003.dat", "817 B$ 232 ALL    ABCDE  XYZ    0410 New",
             "2027-04-10 09:30:00");
  testkit::WriteFile(section("NEWS") / "readme.txt", "not a message file\r\n");
  AddMessage("TECH", "msg001.dat", "818 B$ 233 ALL    ABCDE  XYZ    0401 Tech",
             "2027-04-01 10:00:00");
  // The list of an earlier run is rebuilt, not added to, under the name it has.
  WriteLines(section("NEWS") / "NEWS.LST", Plus(kListHead, {"a line of the earlier run"}));

  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(AfterCredits(result), (std::vector<std::string>{
                                      Progress(1, "NEWS"),
                                      "msg001.dat Time/Date is 07:05:09  3/11/2027  32",
                                      "msg002.dat Time/Date is 18:00:00  3/10/2027  32",
                                      "msg003.dat Time/Date is 09:30:00  4/10/2027  32",
                                      Progress(4, "TECH"),
                                      "msg001.dat Time/Date is 10:00:00  4/1/2027  32",
                                  }));
  EXPECT_EQ(Lines(section("NEWS") / "NEWS.LST"),
            Plus(kListHead, {"815 B$ 230 ALL    ABCDE  XYZ    0311 Kept",
                             "817 B$ 232 ALL    ABCDE  XYZ    0410 New"}));
  EXPECT_EQ(Lines(section("NEWS") / "NEWS.del"),
            Plus(kDeletionHead, {"816 B$ 231 ALL    ABCDE  XYZ    0310 Old"}));
  // Nothing else is left behind: no temporary, no second list under another case.
  EXPECT_EQ(NamesIn(section("NEWS")), (std::set<std::string>{"NEWS.LST", "NEWS.del", "msg001.dat",
                                                             "msg003.dat", "readme.txt"}));
  EXPECT_EQ(Lines(section("TECH") / "TECH.lst"),
            Plus(kListHead, {"818 B$ 233 ALL    ABCDE  XYZ    0401 Tech"}));
  EXPECT_EQ(Lines(section("TECH") / "TECH.del"), kDeletionHead);
}

struct LimitCase {
  const char* name;
  std::string today;
  std::vector<std::string> args;
  std::string kept_date;
  std::string deleted_date;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class Q7ftoolLimit : public Q7ftoolRun, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Q7ftoolLimit, KeepsFilesUpToTheLimit) {
  const LimitCase& c = GetParam();
  AddMessage("S", "msg001.dat", "kept", c.kept_date);
  AddMessage("S", "msg002.dat", "deleted", c.deleted_date);
  testkit::RunResult result = RunTool(c.today, c.args);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_TRUE(testkit::Exists(section("S") / "msg001.dat"));
  EXPECT_FALSE(testkit::Exists(section("S") / "msg002.dat"));
  EXPECT_EQ(Lines(section("S") / "S.lst"), Plus(kListHead, {"kept"}));
  EXPECT_EQ(Lines(section("S") / "S.del"), Plus(kDeletionHead, {"deleted"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Q7ftoolLimit,
    ::testing::Values(
        LimitCase{"ZeroKeepsToday",
                  "2027-04-10 12:00:00",
                  {"0"},
                  "2027-04-10 00:00:01",
                  "2027-04-09 23:59:59"},
        LimitCase{
            "Signed", "2027-04-10 12:00:00", {"+1"}, "2027-04-09 11:00:00", "2027-04-08 11:00:00"},
        LimitCase{"LeadingBlanks",
                  "2027-04-10 12:00:00",
                  {"  7"},
                  "2027-04-03 08:00:00",
                  "2027-04-02 08:00:00"},
        LimitCase{"TwoParametersGiveDefault",
                  "2027-04-10 12:00:00",
                  {"1", "2"},
                  "2027-03-11 08:00:00",
                  "2027-03-10 08:00:00"},
        // Across the year's end the age is the true small one: 21 and 40 days.
        LimitCase{"DecemberSeenInJanuary",
                  "2027-01-10 12:00:00",
                  {},
                  "2026-12-20 08:00:00",
                  "2026-12-01 08:00:00"}),
    [](const auto& case_info) { return case_info.param.name; });

// A parameter that is no whole number of days, or lies beyond 32 bits, would once have
// been an age limit of 0 and have every file dated before today erased. It is refused
// before anything is touched.
TEST_F(Q7ftoolRun, ParameterThatIsNoWholeNumberIsRefused) {
  AddMessage("S", "msg001.dat", "old", "2027-01-02 08:00:00");
  // "--help" is refused as well when it reaches the age limit (the unit table has it); the
  // program entry answers it before.
  for (const char* parameter : {"30d", "3O", "30.5", "2147483648", "-2147483649", "x", "", "7 "}) {
    testkit::RunResult result = RunTool("2027-04-10 12:00:00", {parameter});
    EXPECT_EQ(result.exit_code, 2) << parameter;
    EXPECT_EQ(result.out, "") << parameter;
    EXPECT_EQ(testkit::DosLines(result.err),
              (std::vector<std::string>{"Q7FTOOL: the age limit must be a whole number of days, "
                                        "not \"" +
                                            std::string(parameter) + "\"",
                                        "Usage: Q7FTOOL [days]    default: 30 days"}));
    EXPECT_EQ(NamesIn(section("S")), std::set<std::string>{"msg001.dat"}) << parameter;
  }
}

TEST_F(Q7ftoolRun, DeletionDropsEveryListLineHoldingTheFirstLine) {
  const std::string twin = "815 B$ 230 ALL    ABCDE  XYZ    0312 Twin";
  AddMessage("S", "msg001.dat", "First kept", "2027-04-10 08:00:00");
  AddMessage("S", "msg002.dat", twin, "2027-04-10 08:00:00");
  AddMessage("S", "msg003.dat", "Last kept", "2027-04-10 08:00:00");
  AddMessage("S", "msg004.dat", twin, "2027-01-02 08:00:00");
  // The deletion list of earlier runs is added to, never emptied.
  WriteLines(section("S") / "S.del", Plus(kDeletionHead, {"an earlier deletion"}));

  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(Lines(section("S") / "S.lst"), Plus(kListHead, {"First kept", "Last kept"}));
  EXPECT_EQ(Lines(section("S") / "S.del"), Plus(kDeletionHead, {"an earlier deletion", twin}));
  EXPECT_TRUE(testkit::Exists(section("S") / "msg002.dat"));
  EXPECT_FALSE(testkit::Exists(section("S") / "msg004.dat"));
}

TEST_F(Q7ftoolRun, EmptyFirstLineLeavesOnlyEmptyListLines) {
  AddMessage("S", "msg001.dat", "Kept", "2027-04-10 08:00:00");
  AddMessage("S", "msg002.dat", "", "2027-01-02 08:00:00");
  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(Lines(section("S") / "S.lst"), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Lines(section("S") / "S.del"), Plus(kDeletionHead, {""}));
  EXPECT_FALSE(testkit::Exists(section("S") / "msg002.dat"));
}

TEST_F(Q7ftoolRun, SectionWithoutMessageFilesGetsHeadOnly) {
  testkit::WriteFile(section("EMPTY") / "notes.txt", "text\r\n");
  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(AfterCredits(result), std::vector<std::string>{Progress(1, "EMPTY")});
  EXPECT_EQ(Lines(section("EMPTY") / "EMPTY.lst"), kListHead);
  EXPECT_FALSE(testkit::Exists(section("EMPTY") / "EMPTY.del"));
}

TEST_F(Q7ftoolRun, NoSectionsEndsAtOnce) {
  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(AfterCredits(result), std::vector<std::string>{});
}

TEST_F(Q7ftoolRun, MissingPasEndsAfterTheFirstSection) {
  fs::remove(root_ / "msys" / "pas");
  AddMessage("A", "msg001.dat", "in A", "2027-04-10 08:00:00");
  AddMessage("B", "msg001.dat", "in B", "2027-04-10 08:00:00");
  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 3) << result.out;
  std::vector<std::string> lines = AfterCredits(result);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  EXPECT_EQ(lines[0], Progress(1, "A"));
  EXPECT_TRUE(result.err.starts_with("Runtime error 3 at chdir ")) << result.err;
  EXPECT_EQ(Lines(section("A") / "A.lst"), Plus(kListHead, {"in A"}));
  EXPECT_FALSE(testkit::Exists(section("B") / "B.lst"));
}

TEST_F(Q7ftoolRun, MissingFilesBaseIsPathNotFound) {
  fs::remove(files_dir());
  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 3) << result.out;
  EXPECT_EQ(AfterCredits(result), std::vector<std::string>{});
  EXPECT_TRUE(result.err.starts_with("Runtime error 3 at ")) << result.err;
}

// Names that hold a backslash are entries of their own directory. Read again as DOS paths
// they would lead out of the section: to a file outside the station, and, for the
// section, into the message backups.
TEST_F(Q7ftoolRun, NamesWithBackslashesStayInTheirSection) {
  const std::string crafted = "msg\\..\\..\\..\\..\\victim\\notes.dat";
  const std::string crafted_section = "x\\..\\..\\mail.bak\\MSG1";
  AddMessage("NEWS", crafted, "crafted old", "2027-01-02 08:00:00");
  AddMessage(crafted_section, "msg001.dat", "section old", "2027-01-02 08:00:00");
  fs::path victim = root_ / "victim" / "notes.dat";
  fs::path backup = root_ / "msys" / "mail.bak" / "MSG1" / "msg001.dat";
  for (const fs::path& outside : {victim, backup}) {
    testkit::WriteFile(outside, "precious\r\n");
    SetStamp(outside, "2027-01-02 08:00:00");
  }

  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(testkit::ReadFile(victim), "precious\r\n");
  EXPECT_EQ(testkit::ReadFile(backup), "precious\r\n");
  EXPECT_EQ(NamesIn(backup.parent_path()), std::set<std::string>{"msg001.dat"});
  // Each old message went from its own section, and its lists stand beside it.
  EXPECT_EQ(NamesIn(section("NEWS")), (std::set<std::string>{"NEWS.lst", "NEWS.del"}));
  EXPECT_EQ(Lines(section("NEWS") / "NEWS.del"), Plus(kDeletionHead, {"crafted old"}));
  EXPECT_EQ(NamesIn(section(crafted_section)),
            (std::set<std::string>{crafted_section + ".lst", crafted_section + ".del"}));
  EXPECT_EQ(Lines(section(crafted_section) / (crafted_section + ".del")),
            Plus(kDeletionHead, {"section old"}));
}

// A section, or the base of the sections, that the run may not read is named on standard
// error with the reason; the run signs off as for a section it cannot enter, leaves the
// lists of the sections after it alone, and ends with access denied.
TEST_F(Q7ftoolRun, UnreadableSectionSignsOffWithAccessDenied) {
  if (!faults::UnprivilegedRunsWork())
    GTEST_SKIP() << "the programs cannot run as another user here";
  AddMessage("A", "msg001.dat", "in A", "2027-04-10 08:00:00");
  AddMessage("B", "msg001.dat", "in B", "2027-01-02 08:00:00");
  AddMessage("C", "msg001.dat", "in C", "2027-04-10 08:00:00");
  WriteLines(section("B") / "B.lst", Plus(kListHead, {"in B"}));
  faults::OpenToAll(root_.path());
  struct Case {
    fs::path dir;
    fs::perms mode;
    std::vector<std::string> lines;
  } cases[] = {
      {section("B"),
       fs::perms::none,
       {Progress(1, "A"), "msg001.dat Time/Date is 08:00:00  4/10/2027  32", Progress(2, "B"),
        kSignOff}},
      // Entered, but not listed.
      {files_dir(),
       fs::perms::owner_exec | fs::perms::others_exec | fs::perms::others_write,
       {kSignOff}},
  };
  for (const Case& c : cases) {
    fs::permissions(c.dir, c.mode);
    testkit::RunSpec run_spec;
    run_spec.program = "q7ftool";
    run_spec.cwd = root_.path();
    run_spec.env = {{"DOS_ROOT", root_.path().string()}, {"TZ", "UTC"}};
    run_spec.fake_time = "2027-04-10 12:00:00";
    run_spec.run_as = faults::UnprivilegedUser();
    testkit::RunResult result = testkit::Run(run_spec);
    fs::permissions(c.dir, fs::perms::all);
    EXPECT_EQ(result.exit_code, 5) << result.out << result.err;
    EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << result.err;
    EXPECT_EQ(AfterCredits(result), c.lines);
    EXPECT_EQ(Lines(section("B") / "B.lst"), Plus(kListHead, {"in B"}));
    EXPECT_TRUE(testkit::Exists(section("B") / "msg001.dat"));
    EXPECT_FALSE(testkit::Exists(section("C") / "C.lst"));
  }
}

// The deleted message's record comes first: when the deletion list cannot take it, the
// message file and the section list stay as they were.
// A link that leads nowhere at the deletion list's name is never made into a list outside
// the section: the record cannot be written, so the message stays.
TEST_F(Q7ftoolRun, DeletionListIsNeverCreatedThroughALink) {
  AddMessage("S", "msg002.dat", "Old", "2027-01-02 08:00:00");
  fs::create_symlink("../../../outside/victim", section("S") / "S.del");
  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_NE(result.exit_code, 0) << result.out;
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "outside")));
  EXPECT_TRUE(fs::is_symlink(section("S") / "S.del"));
  EXPECT_TRUE(testkit::Exists(section("S") / "msg002.dat"));
}

TEST_F(Q7ftoolRun, NoFileErasedWithoutItsDeletionRecord) {
  AddMessage("S", "msg001.dat", "Kept", "2027-04-10 08:00:00");
  AddMessage("S", "msg002.dat", "Old", "2027-01-02 08:00:00");
  fs::create_directories(section("S") / "S.del");  // a directory cannot be appended to
  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 5) << result.out;
  EXPECT_TRUE(testkit::Exists(section("S") / "msg002.dat"));
  EXPECT_EQ(Lines(section("S") / "S.lst"), Plus(kListHead, {"Kept"}));
}

}  // namespace

// A section name as long as a directory entry's may be but for its ".lst": the section is
// looked after like any other, and so are the sections after it.
TEST_F(Q7ftoolRun, ASectionOfTheLongestNameIsAgedAndSoAreTheOthers) {
  const std::string long_name(250, 'L');
  for (const std::string& name : {long_name, std::string("NEWS")}) {
    AddMessage(name, "msg001.dat", name.substr(0, 4) + " kept", "2027-04-10 08:00:00");
    AddMessage(name, "msg002.dat", name.substr(0, 4) + " old", "2027-01-02 08:00:00");
  }
  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  for (const std::string& name : {long_name, std::string("NEWS")}) {
    SCOPED_TRACE(name.substr(0, 4));
    EXPECT_EQ(NamesIn(section(name)),
              (std::set<std::string>{"msg001.dat", name + ".lst", name + ".del"}));
    EXPECT_EQ(Lines(section(name) / (name + ".lst")),
              Plus(kListHead, {name.substr(0, 4) + " kept"}));
    EXPECT_EQ(Lines(section(name) / (name + ".del")),
              Plus(kDeletionHead, {name.substr(0, 4) + " old"}));
  }
}

// A section name that leaves no room for ".lst": nothing in it can be kept, so it is named
// and left as it is, and every other section is still aged, whatever order the walk takes.
TEST_F(Q7ftoolRun, ASectionWhoseListsCannotBeNamedIsPassedOver) {
  const std::string too_long(253, 'M');
  for (const std::string& name : {std::string("AAA"), too_long, std::string("ZZZ")}) {
    AddMessage(name, "msg001.dat", name.substr(0, 3) + " kept", "2027-04-10 08:00:00");
    AddMessage(name, "msg002.dat", name.substr(0, 3) + " old", "2027-01-02 08:00:00");
  }
  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_NE(result.err.find("Directory \\MSYS\\files\\" + too_long +
                            " has too long a name for its lists; passed over."),
            std::string::npos)
      << result.err;
  EXPECT_EQ(NamesIn(section(too_long)), (std::set<std::string>{"msg001.dat", "msg002.dat"}));
  for (const std::string& name : {std::string("AAA"), std::string("ZZZ")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(NamesIn(section(name)),
              (std::set<std::string>{"msg001.dat", name + ".lst", name + ".del"}));
  }
}

// A section that is a symbolic link is never entered, wherever it leads (out of the
// station, or to a section that is visited by its own name): it is named on standard
// error and passed over, and the others are looked after as ever.
TEST_F(Q7ftoolRun, ALinkedSectionIsNamedAndPassedOver) {
  AddMessage("NEWS", "msg001.dat", "news old", "2027-01-02 08:00:00");
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  testkit::WriteFile(outside / "msg001.dat", "not a section's\r\n");
  SetStamp(outside / "msg001.dat", "2027-01-02 08:00:00");
  fs::create_directory_symlink("../../outside", section("AWAY"));
  fs::create_directory_symlink("NEWS", section("AGAIN"));

  testkit::RunResult result = RunTool("2027-04-10 12:00:00");
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  for (const char* link : {"AWAY", "AGAIN"}) {
    EXPECT_NE(result.err.find(std::string("Directory \\MSYS\\files\\") + link + " (" +
                              section(link).string() + ") is a symbolic link; passed over.\n"),
              std::string::npos)
        << result.err;
  }
  EXPECT_EQ(NamesIn(outside), std::set<std::string>{"msg001.dat"});
  EXPECT_EQ(NamesIn(section("NEWS")), (std::set<std::string>{"NEWS.lst", "NEWS.del"}));
  EXPECT_EQ(Lines(section("NEWS") / "NEWS.del"), Plus(kDeletionHead, {"news old"}));
}

// The credits go to the terminal when there is one, whatever standard output is: the pause
// that leaves them there to be read is kept when standard output goes to a file.
TEST_F(Q7ftoolRun, CreditsOnTheTerminalPauseWhileTheOutputGoesToAFile) {
  if (!fs::exists("/usr/bin/script"))
    GTEST_SKIP() << "script (bsdutils) is not installed";
  testkit::RunSpec run_spec;
  run_spec.program = "/usr/bin/script";
  // script gives the program a terminal of its own, as a sysop's session has.
  run_spec.args = {"-qec", "'" + testkit::ProgramPath("q7ftool").string() + "' >out.txt",
                   "/dev/null"};
  run_spec.cwd = root_.path();
  run_spec.env = {{"DOS_ROOT", root_.path().string()}};
  const auto started = std::chrono::steady_clock::now();
  const testkit::RunResult result = testkit::Run(run_spec);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("Q7FTOOL - keeps the sections"), std::string::npos) << result.out;
  EXPECT_EQ(testkit::ReadFile(root_ / "out.txt").find("Q7FTOOL"), std::string::npos);
  EXPECT_GE(took, std::chrono::seconds(1));
}
