// How the log programs read the log. Each opens it once, however it is then read. A log
// rewritten in place (a trimmed copy put over it, a DOS program making it anew) while
// kqtr or conhist reads it in parts from several threads must be counted as one reader
// going through the log from start to end would have, so that the stored stamp and the
// counts belong to one and the same log and the next run counts no line twice. A
// preloaded library (rewrite_on_read) rewrites the log at the moment that makes the parts
// disagree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "faults/fault_kit.h"
#include "testkit/testkit.h"

namespace faults {
namespace {

struct LogProgram {
  const char* name;
  const char* history;
};

class RewrittenLogTest : public testing::TestWithParam<LogProgram> {};

// A run of the program in `dir`, with the rewriting library preloaded when `rewrite_with`
// names the new log.
testkit::RunResult RunIn(const fs::path& dir, const std::string& program,
                         const fs::path& rewrite_with = {}) {
  testkit::RunSpec run_spec{.program = program, .args = {"report.txt"}, .cwd = dir};
  run_spec.env = {{"DOS_ROOT", dir.string()}};
  if (!rewrite_with.empty()) {
    run_spec.env["LD_PRELOAD"] = QVX_REWRITE_ON_READ;
    run_spec.env["QVX_REWRITE_LOG"] = (dir / "msys.log").string();
    run_spec.env["QVX_REWRITE_WITH"] = rewrite_with.string();
  }
  return testkit::Run(run_spec);
}

TEST_P(RewrittenLogTest, CountsTheLogAsOneReaderSawIt) {
  const LogProgram& program = GetParam();
  testkit::ScratchDir scratch;
  const fs::path station = scratch / "station";
  const fs::path reference = scratch / "reference";
  fs::create_directories(station);
  fs::create_directories(reference);
  // Four megabytes, so that the log is counted in several parts; the trimmed copy keeps
  // its last days.
  const std::string old_log = SampleLog(7, "1991-01-01", 220);
  const std::string trimmed = SampleLog(8, "1991-08-01", 25);
  ASSERT_GT(old_log.size(), 4u << 20);
  testkit::WriteFile(scratch / "trimmed.log", trimmed);
  testkit::WriteFile(station / "msys.log", old_log);

  const testkit::RunResult run = RunIn(station, program.name, scratch / "trimmed.log");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The rewrite happens only when the log is read in parts; on one processor it is read
  // as it was.
  const std::string log_now = testkit::ReadFile(station / "msys.log");
  ASSERT_TRUE(log_now == trimmed || log_now == old_log);
  testkit::WriteFile(reference / "msys.log", log_now);
  ASSERT_EQ(RunIn(reference, program.name).exit_code, 0);
  EXPECT_EQ(testkit::ReadFile(station / program.history),
            testkit::ReadFile(reference / program.history));
  EXPECT_EQ(testkit::ReadFile(station / "report.txt"), testkit::ReadFile(reference / "report.txt"));

  // The next run finds every line of the log counted, as after the reference run.
  ASSERT_EQ(RunIn(station, program.name).exit_code, 0);
  ASSERT_EQ(RunIn(reference, program.name).exit_code, 0);
  EXPECT_EQ(testkit::ReadFile(station / program.history),
            testkit::ReadFile(reference / program.history));
}

// The open calls of a run that name the log, as strace shows them.
int OpensOfTheLog(const fs::path& dir, const std::string& program,
                  const std::vector<std::string>& args, const std::string& input) {
  const fs::path trace = dir / "opens.trace";
  testkit::RunSpec run_spec{.program = StracePath(),
                            .args = {"-f", "-qq", "-e", "trace=open,openat,openat2,creat", "-o",
                                     trace.string(), testkit::ProgramPath(program).string()},
                            .cwd = dir};
  run_spec.args.insert(run_spec.args.end(), args.begin(), args.end());
  run_spec.input = input;
  run_spec.env = {{"DOS_ROOT", dir.string()}};
  run_spec.wrapped = false;
  // LeakSanitizer cannot work under a tracer.
  const char* asan = std::getenv("ASAN_OPTIONS");
  run_spec.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
  const testkit::RunResult result = testkit::Run(run_spec);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::istringstream calls(testkit::ReadFile(trace));
  int opens = 0;
  for (std::string call; std::getline(calls, call);) {
    if (call.find("msys.log\"") != std::string::npos)
      ++opens;
  }
  return opens;
}

TEST(LogOpensTest, EachProgramOpensTheLogOnce) {
  if (StracePath().empty())
    GTEST_SKIP() << "strace is missing or may not trace here";
  testkit::ScratchDir dir;
  // Large enough to be counted in parts.
  testkit::WriteFile(dir / "msys.log", SampleLog(7, "1991-01-01", 120));
  EXPECT_EQ(OpensOfTheLog(dir.path(), "kqtr", {"report.txt"}, ""), 1);
  EXPECT_EQ(OpensOfTheLog(dir.path(), "conhist", {"report.txt"}, ""), 1);
  // kwb: the complete report, a screen grid, a station search and the overview.
  EXPECT_EQ(
      OpensOfTheLog(dir.path(), "kwb", {}, "  msys.log\n2\n7\n 2\n5\n  1\n5\nQX9AB\nc 11\n6\n 7\n"),
      1);
}

// Under a limit of one process a run gets no thread besides its own: it counts every part
// itself, and writes what a run with threads writes.
TEST(LogThreadsTest, ThreadsThatCannotStartLeaveTheirPartsToTheRun) {
  const std::optional<unsigned> user = UnprivilegedUser();
  if (!user || !UnprivilegedRunsWork())
    GTEST_SKIP() << "no other user to run as, whom a limit of processes binds";
  testkit::ScratchDir scratch;
  const fs::path limited = scratch / "limited";
  const fs::path reference = scratch / "reference";
  const std::string log = SampleLog(7, "1991-01-01", 120);
  const std::string kwb_keys = "  msys.log\n2\n7\n 1\n5\nQX9AB\nc 11\n7\n";
  for (const fs::path& dir : {limited, reference}) {
    fs::create_directories(dir);
    testkit::WriteFile(dir / "msys.log", log);
  }
  OpenToAll(scratch.path());
  for (const std::string program : {"kqtr", "conhist", "kwb"}) {
    SCOPED_TRACE(program);
    const std::vector<std::string> args =
        program == "kwb" ? std::vector<std::string>{} : std::vector<std::string>{"report.txt"};
    testkit::RunSpec run_spec{.program = "/usr/bin/prlimit", .cwd = limited};
    run_spec.args = {"--nproc=1", testkit::ProgramPath(program).string()};
    run_spec.args.insert(run_spec.args.end(), args.begin(), args.end());
    run_spec.input = program == "kwb" ? kwb_keys : "";
    run_spec.env = {{"DOS_ROOT", limited.string()}};
    // LeakSanitizer needs a process of its own at the end of the run.
    const char* asan = std::getenv("ASAN_OPTIONS");
    run_spec.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
    run_spec.run_as = user;
    const testkit::RunResult run = testkit::Run(run_spec);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const testkit::RunResult free_run =
        testkit::Run(testkit::RunSpec{.program = program,
                                      .args = args,
                                      .cwd = reference,
                                      .input = run_spec.input,
                                      .env = {{"DOS_ROOT", reference.string()}}});
    ASSERT_EQ(free_run.exit_code, 0) << free_run.err;
    EXPECT_EQ(run.out, free_run.out);
  }
  for (const std::string name : {"kqtrhist.qvx", "mconhist.qvx", "report.txt", "kwb.dat"}) {
    EXPECT_EQ(testkit::ReadFile(limited / name), testkit::ReadFile(reference / name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, RewrittenLogTest,
                         testing::Values(LogProgram{"kqtr", "kqtrhist.qvx"},
                                         LogProgram{"conhist", "mconhist.qvx"}),
                         [](const testing::TestParamInfo<LogProgram>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace faults
