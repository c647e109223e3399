/*
 * Runs the built program under a faked clock and checks its exit code and output, first at hours
 * across the day, then with a standard output that takes no data. TZ is UTC so that the faked time
 * gives the same hour wherever the tests run. Both tests are skipped without faketime.
 */
#include <gtest/gtest.h>

#include "testkit/testkit.h"

namespace {

TEST(Hourlvl, ExitCodeIsTheHour) {
  if (!testkit::HaveFakeTime())
    GTEST_SKIP() << "faketime is not installed";
  struct Case {
    const char* time;
    const char* line;
    int code;
  };
  const Case cases[] = {
      {"2026-12-20 00:30:00", "HOUR IS 00", 0},
      {"2026-12-20 09:59:00", "HOUR IS 09", 9},
      {"2026-12-20 12:00:00", "HOUR IS 12", 12},
      {"2026-12-20 23:00:00", "HOUR IS 23", 23},
  };
  for (const Case& c : cases) {
    auto run = testkit::Run({.program = "hourlvl", .env = {{"TZ", "UTC"}}, .fake_time = c.time});
    EXPECT_EQ(run.err, "") << c.time;
    EXPECT_EQ(run.exit_code, c.code) << c.time;
    EXPECT_EQ(run.out, std::string(c.line) + "\n") << c.time;
  }
}

}  // namespace

// A batch file must not take a failed write for an hour: 101 whatever the time.
TEST(Hourlvl, OutputThatCannotBeWrittenEndsWith101) {
  if (!testkit::HaveFakeTime())
    GTEST_SKIP() << "faketime is not installed";
  for (const char* time : {"2026-12-20 00:30:00", "2026-12-20 05:10:00"}) {
    // The shell opens /dev/full, where writes fail, and exec puts hourlvl in its place, so the
    // exit code is the program's own.
    auto run = testkit::Run(
        {.program = "/bin/sh",
         .args = {"-c", "exec \"$0\" >/dev/full", testkit::ProgramPath("hourlvl").string()},
         .env = {{"TZ", "UTC"}},
         .fake_time = time});
    EXPECT_EQ(run.exit_code, 101) << time;
    EXPECT_EQ(run.err, "Runtime error 101 at write standard output.\n") << time;
  }
}
