#include "platform/exit_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testkit/testkit.h"

namespace {

// The exit status of a child that runs `body`.
int StatusOfChild(void (*body)(const char* path), const char* path) {
  pid_t pid = ::fork();
  if (pid == 0) {
    body(path);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(ExitCleanup, AnEndingSignalRemovesTheTemporaryOfTheRunItEnds) {
  testkit::ScratchDir scratch;
  const auto temporary = scratch / ".hist.qvx.123.tmp";
  testkit::WriteFile(temporary, "half written");
  const int status = StatusOfChild(
      [](const char* path) {
        platform::RegisterTemporary(path);
        ::raise(SIGTERM);
      },
      temporary.c_str());
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(testkit::Exists(temporary));
}

// A child between fork and exec has the parent's handler and table: a signal that ends it
// must leave the files the parent is still writing.
TEST(ExitCleanup, AForkedChildEndedByASignalLeavesItsParentsTemporary) {
  testkit::ScratchDir scratch;
  const auto temporary = scratch / ".hist.qvx.456.tmp";
  testkit::WriteFile(temporary, "being written");
  platform::RegisterTemporary(temporary);
  const int status = StatusOfChild([](const char*) { ::raise(SIGINT); }, nullptr);
  platform::ForgetTemporary(temporary);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_TRUE(testkit::Exists(temporary));
}

}  // namespace
