// The programs that ask something, or pause for a reader, started with standard input
// closed (not merely empty): each must end by itself with a defined exit code, and no
// file it opens may stand in for the keyboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "faults/fault_kit.h"
#include "testkit/testkit.h"

namespace faults {
namespace {

constexpr int kPatienceSeconds = 30;  // far beyond any of these runs; -2 means it hung

testkit::RunResult RunClosed(const std::string& program, const std::vector<std::string>& args,
                             const fs::path& root) {
  testkit::RunSpec run_spec{.program = program, .args = args, .cwd = root};
  run_spec.env = {{"DOS_ROOT", root.string()}};
  run_spec.timeout_seconds = kPatienceSeconds;
  run_spec.stdin_closed = true;
  return testkit::Run(run_spec);
}

TEST(ClosedInput, KwbEndsAtItsFirstPause) {
  testkit::ScratchDir root;
  LogStation(root.path(), false);
  const Tree before = ReadTree(root.path());
  testkit::RunResult result = RunClosed("kwb", {}, root.path());
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_NE(result.out.find(" Press Space to continue..."), std::string::npos);
  EXPECT_EQ(result.out.find("MSYS.LOG, if different"), std::string::npos);
  EXPECT_EQ(ReadTree(root.path()), before);
}

TEST(ClosedInput, ZaptwinsAsksOnceAndEndsWithoutAName) {
  testkit::ScratchDir root;
  testkit::WriteFile(root / "calls.srt", testkit::DosText({"QX1AB", "QX1AB"}));
  testkit::RunResult result = RunClosed("zaptwins", {}, root.path());
  EXPECT_EQ(result.exit_code, 2) << result.out << result.err;
  EXPECT_EQ(result.OutLines(), std::vector<std::string>{"Input file?"});
  EXPECT_EQ(result.err, "Runtime error 2 at open (no input name).\n");
  EXPECT_EQ(ReadTree(root.path()), (Tree{{"calls.srt", testkit::DosText({"QX1AB", "QX1AB"})}}));
}

// z3k's questions: whether to replace an output that exists, and the size of the pieces.
// An input that has ended says no and gives no size. The input file of the encoder begins
// with "y": with the keyboard read from it, the old output would be replaced unasked and
// the new one made from the input's rest.
struct Z3kQuestion {
  const char* name;
  std::vector<std::string> args;
  std::string question;
};

void PrintTo(const Z3kQuestion& q, std::ostream* os) {
  *os << q.name;
}

class ClosedInputZ3k : public ::testing::TestWithParam<Z3kQuestion> {};

TEST_P(ClosedInputZ3k, QuestionIsAnsweredNoAndNothingIsReplaced) {
  testkit::ScratchDir root;
  testkit::WriteFile(root / "yes.txt", "yes, replace it\r\n" + std::string(3000, 'x') + "\r\n");
  ASSERT_EQ(
      testkit::Run({.program = "z3k", .args = {"E", "yes.txt"}, .cwd = root.path()}).exit_code, 0);
  ASSERT_EQ(
      testkit::Run({.program = "z3k", .args = {"S", "YES.Z3K", "1"}, .cwd = root.path()}).exit_code,
      0);
  const Tree before = ReadTree(root.path());

  testkit::RunResult result = RunClosed("z3k", GetParam().args, root.path());
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  EXPECT_NE(result.out.find(GetParam().question), std::string::npos) << result.out;
  EXPECT_EQ(Differences(ReadTree(root.path()), before), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Questions, ClosedInputZ3k,
    ::testing::Values(
        Z3kQuestion{"Encode", {"E", "yes.txt"}, "Overwrite file YES.Z3K   (Y or N) ? "},
        Z3kQuestion{"Combine", {"C", "YES.001"}, "Overwrite file YES.Z3K   (Y or N) ? "},
        Z3kQuestion{"Decode", {"D", "YES.Z3K"}, "Overwrite file YES.TXT   (Y or N) ? "},
        Z3kQuestion{"Split", {"S", "YES.Z3K"}, "enter split size in K : "}),
    [](const auto& question) { return question.param.name; });

// q7files, q7ftool and bullist ask nothing, but pause after their credits when someone may
// be reading. Run on a terminal (by script(1)) with standard input closed, the pause is
// made and the run goes on; the files come out as from a run with an empty input.
struct PausingProgram {
  const char* name;
  std::string program;
  void (*arrange)(const fs::path& root);
};

void PrintTo(const PausingProgram& p, std::ostream* os) {
  *os << p.name;
}

class ClosedInputPause : public ::testing::TestWithParam<PausingProgram> {};

TEST_P(ClosedInputPause, RunEndsAsWithAnEmptyInput) {
  const PausingProgram& p = GetParam();
  testkit::ScratchDir empty_input, closed_input, on_terminal;
  for (const auto* dir : {&empty_input, &closed_input, &on_terminal}) p.arrange(dir->path());

  testkit::RunResult empty = testkit::Run({.program = p.program,
                                           .cwd = empty_input.path(),
                                           .env = {{"DOS_ROOT", empty_input.path().string()}}});
  ASSERT_EQ(empty.exit_code, 0) << empty.out;
  testkit::RunResult closed = RunClosed(p.program, {}, closed_input.path());
  EXPECT_EQ(closed.exit_code, 0) << closed.out << closed.err;
  EXPECT_EQ(Differences(ReadTree(closed_input.path()), ReadTree(empty_input.path())),
            std::vector<std::string>{});

  std::string wrapper;
  if (const char* w = std::getenv("QVX_RUN_WRAPPER"))
    wrapper = std::string(w) + " ";
  const std::string command = "exec 0<&-; DOS_ROOT='" + on_terminal.path().string() + "' " +
                              wrapper + testkit::ProgramPath(p.program).string() +
                              "; echo \"exit code $?\"";
  testkit::RunResult terminal =
      testkit::Run({.program = "/bin/sh",
                    .args = {"-c", "exec script -qec \"$0\" /dev/null", command},
                    .cwd = on_terminal.path(),
                    .timeout_seconds = kPatienceSeconds,
                    .wrapped = false});
  if (terminal.exit_code == 127 || terminal.out.find("exit code") == std::string::npos) {
    GTEST_SKIP() << "script(1) cannot give the run a terminal here: " << terminal.out;
  }
  EXPECT_NE(terminal.out.find("\r\nexit code 0"), std::string::npos) << terminal.out;
  EXPECT_EQ(Differences(ReadTree(on_terminal.path()), ReadTree(empty_input.path())),
            std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Programs, ClosedInputPause,
                         ::testing::Values(PausingProgram{"Q7files", "q7files", BackupStation},
                                           PausingProgram{"Bullist", "bullist", BackupStation},
                                           PausingProgram{
                                               "Q7ftool", "q7ftool",
                                               [](const fs::path& root) {
                                                 SectionStation(
                                                     root,
                                                     {{"NEWS", "msg001.dat", "815 B$ Kept", 1},
                                                      {"NEWS", "msg002.dat", "816 B$ Old", 90}});
                                               }}),
                         [](const auto& program) { return program.param.name; });

}  // namespace
}  // namespace faults
