// Large files are coded on threads; a run that may not start them (a process limit, too
// little address space for their stacks) codes on fewer, down to its own thread, and
// writes the same text.
#include <gtest/gtest.h>

#include <cstdlib>

#include "faults/fault_kit.h"
#include "z3k/tests/program_helpers.h"

namespace {

namespace fs = std::filesystem;

// Set by the build: the programs carry the address and leak sanitizers.
constexpr bool kSanitized = QVX_SANITIZED;

struct LimitCase {
  const char* name;
  std::string limit;   // prlimit's option
  bool unprivileged;   // root ignores a process limit: the run is another user's
  bool address_space;  // a limit that the sanitizers' shadow memory cannot live in
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

testkit::RunResult RunLimited(const testkit::ScratchDir& dir, const LimitCase& c,
                              const std::vector<std::string>& z3k_args) {
  testkit::RunSpec run;
  run.program = "/usr/bin/prlimit";  // util-linux
  run.args = {c.limit, "--", testkit::ProgramPath("z3k").string()};
  run.args.insert(run.args.end(), z3k_args.begin(), z3k_args.end());
  run.cwd = dir.path();
  run.env = {{"DOS_ROOT", dir.path().string()}, {"LC_ALL", "C.UTF-8"}};
  if (c.unprivileged)
    run.run_as = faults::UnprivilegedUser();
  // The leak check at the end needs a thread of its own, which the limit refuses.
  const char* asan = std::getenv("ASAN_OPTIONS");
  run.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
  run.wrapped = false;  // a memory checker would not fit in the limit either
  return testkit::Run(run);
}

// The body of an encoded text: its lines without the header and the end line, which
// carry the day of the run.
std::vector<std::string> Body(const fs::path& text) {
  std::vector<std::string> lines = testkit::DosLines(testkit::ReadFile(text));
  EXPECT_GE(lines.size(), 3u);
  return {lines.begin() + 1, lines.end() - 1};
}

class ThreadLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ThreadLimits, EncodeAndDecodeOnFewerThreads) {
  const LimitCase& c = GetParam();
  if (c.address_space && kSanitized)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit in the limit";
  if (c.unprivileged && !faults::UnprivilegedRunsWork())
    GTEST_SKIP() << "the built programs cannot be run as another user from here";
  testkit::ScratchDir dir;
  fs::create_directories(dir / "free");
  fs::create_directories(dir / "back");
  const std::string bytes = z3k_test::RandomBytes(3 << 20, 21);
  testkit::WriteFile(dir / "big.bin", bytes);
  ASSERT_EQ(z3k_test::RunZ3k(dir, {"E", "big.bin", "Y", "\\free"}).exit_code, 0);
  faults::OpenToAll(dir.path());

  auto encoded = RunLimited(dir, c, {"E", "big.bin", "Y", "."});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.err;
  EXPECT_EQ(encoded.OutLines().back(), "Encode finished");
  EXPECT_EQ(Body(dir / "BIG.Z3K"), Body(dir / "free" / "BIG.Z3K"));

  auto decoded = RunLimited(dir, c, {"D", "BIG", "Y", "\\back"});
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  EXPECT_EQ(decoded.OutLines().back(), "Decode finished");
  EXPECT_TRUE(testkit::ReadFile(dir / "back" / "BIG.BIN") == bytes);
}

INSTANTIATE_TEST_SUITE_P(Limits, ThreadLimits,
                         ::testing::Values(LimitCase{"TwoProcesses", "--nproc=2", true, false},
                                           LimitCase{"OneProcess", "--nproc=1", true, false},
                                           LimitCase{"SixtyMegabytes", "--as=61440000", false,
                                                     true}),
                         [](const auto& case_info) { return case_info.param.name; });

}  // namespace
