// Runs ended by SIGINT, SIGTERM and SIGHUP while their replacement is being written: the
// temporary goes with the run, and the file it was replacing is the old
// one, whole. strace holds each run for a moment at every fsync, so that the signal finds
// the temporary still there.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_kit.h"
#include "testkit/testkit.h"

namespace faults {
namespace {

// Each row of the table pairs a command with the station it runs on and the files that must come
// through unchanged. The test arranges that station once as a base and reads it for reference,
// then gives each signal its own copy, since the run before may have altered the last one. It
// polls for the temporary before it signals, because a signal sent earlier would prove nothing
// about cleaning up.
struct SignalCase {
  const char* name;
  void (*arrange)(const fs::path& root);
  std::vector<std::string> command;  // program and arguments
  // Relative to the station's root; empty stands for the root itself.
  std::string temporary_dir;         // where the replacement's temporary appears
  std::vector<std::string> kept;     // files that must be the old ones
  // Standard input for the menu-driven program; when empty, the run's input is left unset.
  std::string keys{};
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

void ArrangeLog(const fs::path& root) {
  LogStation(root);
  testkit::WriteFile(root / "kwb.dat", "the report of an earlier run\r\n");
}

void ArrangeSections(const fs::path& root) {
  SectionStation(root, {{"NEWS", "msg001.dat", "815 B$ 230 ALL    ABCDE  XYZ    0311 Kept", 1},
                        {"NEWS", "msg002.dat", "816 B$ 231 ALL    ABCDE  XYZ    0310 Old", 90}});
}

// The source is removed after encoding, so the only DATA.BIN left is the short one in out, which
// differs from the 100000 bytes the text decodes to. ASSERT_EQ returns from the function it stands
// in, so this one must return void.
void ArrangeDecodeOverAnOutput(const fs::path& root) {
  testkit::WriteFile(root / "DATA.BIN", std::string(100000, 'x'));
  testkit::RunResult encoded = testkit::Run(
      {.program = "z3k", .args = {"E", "DATA.BIN", "Y", "."}, .cwd = root, .wrapped = false});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.out;
  fs::rename(root / "DATA.Z3K", root / "data.z3k");
  fs::remove(root / "DATA.BIN");
  testkit::WriteFile(root / "out" / "DATA.BIN", "the output of an earlier run");
}

const SignalCase kCases[] = {
    {"Kqtr", ArrangeLog, {"kqtr", "kqtr.rpt"}, "", {"msys.log", "kqtrhist.qvx"}},
    {"Conhist", ArrangeLog, {"conhist", "conhist.rpt"}, "", {"msys.log", "mconhist.qvx"}},
    {"KwbReport", ArrangeLog, {"kwb"}, "", {"msys.log", "kwb.dat"}, "  msys.log\n2\n7\n 7\n"},
    {"Q7ftool",
     ArrangeSections,
     {"q7ftool"},
     "msys/files/NEWS",
     {"msys/files/NEWS/NEWS.lst", "msys/files/NEWS/NEWS.del", "msys/files/NEWS/msg001.dat",
      "msys/files/NEWS/msg002.dat"}},
    {"Z3kDecodeOverAnOutput",
     ArrangeDecodeOverAnOutput,
     {"z3k", "D", "data.z3k", "Y", "out"},
     "out",
     {"data.z3k", "out/DATA.BIN"}},
};

// The process that strace (process `tracer`) runs.
pid_t TracedChild(pid_t tracer) {
  // The kernel lists child process ids per thread, and a process's main thread has the process's
  // own id, hence the number twice. If nothing can be read, child stays -1.
  std::ifstream children("/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) +
                         "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

bool HasTemporary(const fs::path& dir) {
  // With the error code, a directory that is missing or cannot be read counts as having no
  // temporary instead of throwing in the middle of the polling.
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (IsReplacementTemporary(it->path().filename().string()))
      return true;
  }
  return false;
}

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalTest, AnEndingSignalTakesTheTemporaryAlong) {
  const SignalCase& c = GetParam();
  if (StracePath().empty())
    GTEST_SKIP() << "strace is missing or may not trace here";
  testkit::ScratchDir scratch;
  c.arrange(scratch / "base");
  const Tree before = ReadTree(scratch / "base");

  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal_number));
    const fs::path root = scratch / "run";
    fs::remove_all(root);
    CopyTree(scratch / "base", root);

    // The delay comes on entry to fsync, before the call does its work. The trace goes to
    // /dev/null to keep it out of the program's error output, and leak detection is off because
    // LeakSanitizer does not work under ptrace.
    testkit::RunSpec run_spec{
        .program = StracePath(),
        .args = {"-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                 "inject=fsync:delay_enter=500ms", testkit::ProgramPath(c.command[0]).string()},
        .cwd = root,
        .env = {{"DOS_ROOT", root.string()}, {"ASAN_OPTIONS", "detect_leaks=0"}}};
    // These follow the program's path, so strace hands them on to the program.
    run_spec.args.insert(run_spec.args.end(), c.command.begin() + 1, c.command.end());
    if (!c.keys.empty())
      run_spec.input = c.keys;
    Background run(run_spec);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!HasTemporary(root / c.temporary_dir) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(HasTemporary(root / c.temporary_dir)) << "no temporary appeared";
    const pid_t program = TracedChild(run.pid());
    // This must come before kill, for which 0 means the caller's whole process group and -1 every
    // process it may signal.
    ASSERT_GT(program, 0);
    ASSERT_EQ(::kill(program, signal_number), 0);
    const testkit::RunResult result = run.Wait();

    // strace ends as its child did, so this is the program's code: 130 for SIGINT (2), 143 for
    // SIGTERM (15), 129 for SIGHUP (1).
    EXPECT_EQ(result.exit_code, 128 + signal_number) << result.out << result.err;
    EXPECT_EQ(DeadTemporaries(root), std::vector<std::string>{});
    const Tree after = ReadTree(root);
    for (const std::string& name : c.kept) {
      EXPECT_EQ(after.at(name), before.at(name)) << name << " is not the old file";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, SignalTest, ::testing::ValuesIn(kCases),
                         [](const auto& signal_case) {
                           return std::string(signal_case.param.name);
                         });

}  // namespace
}  // namespace faults
