// A program run unattended with its output caught.
#include "platform/process.h"

#include <gtest/gtest.h>

#include "platform/run_time_error.h"
#include "testkit/testkit.h"

namespace {

struct Caught {
  platform::CapturedEnd end;
  std::string output;
};

// Runs the script under /bin/sh and joins the pieces of output in the order they arrive.
Caught RunShell(const std::string& script, const std::filesystem::path& directory = {},
                const std::string& input = {}) {
  Caught caught;
  caught.end = platform::RunCaptured({"/bin/sh", {"-c", script}, directory, input},
                                     [&](std::string_view bytes) { caught.output += bytes; });
  return caught;
}

TEST(RunCaptured, CatchesBothStreamsInOrderWithItsInputAndDirectory) {
  testkit::ScratchDir scratch;
  // One comparison covers the order of both streams, the input line that the script reads and
  // echoes, and the directory that pwd prints.
  Caught caught = RunShell("echo out; echo err >&2; read keys; echo \"$keys\"; pwd; exit 7",
                           scratch.path(), "a b\n");
  EXPECT_EQ(caught.end.start_error, 0);
  EXPECT_EQ(caught.end.exit_code, 7);
  EXPECT_EQ(caught.output, "out\nerr\na b\n" + scratch.path().string() + "\n");
}

TEST(RunCaptured, RunsWithoutTerminalAndWithEmptyInput) {
  // The inner shell can open /dev/tty only with a controlling terminal. cat returns only when its
  // input ends, so an input left open would hang here.
  Caught caught = RunShell("if sh -c ': </dev/tty' 2>/dev/null; then echo tty; fi; cat; echo end");
  EXPECT_EQ(caught.output, "end\n");
  EXPECT_EQ(caught.end.exit_code, 0);
}

TEST(RunCaptured, TellsWhatKeptAProgramFromStartingOrEndedIt) {
  testkit::ScratchDir scratch;
  EXPECT_EQ(RunShell("exit 0", scratch / "none").end.start_error, platform::kPathNotFound);
  platform::CapturedEnd missing =
      platform::RunCaptured({scratch / "absent", {}, {}, {}}, [](std::string_view) {});
  EXPECT_EQ(missing.start_error, platform::kFileNotFound);
  EXPECT_EQ(missing.exit_code, -1);
  // Signal 15 ends the shell before it can give an exit code of its own, and 128 + 15 = 143 stands
  // for that.
  EXPECT_EQ(RunShell("kill -TERM $$").end.exit_code, 128 + 15);
}

}  // namespace
