#include "platform/exit_cleanup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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

// What the restore in a child leaves behind: a file it creates, with nothing but open.
char g_restored_marker[4096];

void MarkRestored() {
  const int fd = ::open(g_restored_marker, O_WRONLY | O_CREAT, 0600);
  if (fd >= 0)
    ::close(fd);
}

void EndWithThree(int) {
  ::_exit(3);
}

// A crash puts back what the program changed and then goes on as it would have gone
// without the registry: to the handler that was there before, to the default action, or
// nowhere for a signal that the program was started to ignore.
TEST(ExitCleanup, ACrashSignalRestoresThenGoesOnAsBefore) {
  struct Case {
    const char* name;
    void (*before)(int);  // the disposition of SIGABRT before the registry's
    bool signalled;       // the child ends by the signal, else with exit code `code`
    int code;
    bool restored;
  };
  const Case cases[] = {
      {"default", SIG_DFL, true, SIGABRT, true},
      {"earlier handler", EndWithThree, false, 3, true},
      {"ignored", SIG_IGN, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScratchDir scratch;
    const auto marker = scratch / "restored";
    std::snprintf(g_restored_marker, sizeof g_restored_marker, "%s", marker.c_str());
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGABRT, c.before);
      platform::RestoreOnExitAndSignals(MarkRestored);
      ::raise(SIGABRT);
      ::_exit(0);  // past an ignored signal; _exit runs no restore of its own
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (c.signalled) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.code);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), c.code);
    }
    EXPECT_EQ(testkit::Exists(marker), c.restored);
  }
}

}  // namespace
