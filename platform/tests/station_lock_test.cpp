/*
 * Checks how StationLock takes, refuses and gives back the lock file that lies beside the guarded
 * file or directory under its name with a leading dot and ".lock" at the end. Two lock objects in
 * one process play the parts of two runs, so the lock has to conflict even within a process. The
 * longest wait comes from the environment variable QVX_LOCK_WAIT, which a test sets before its
 * first Take.
 */
#include "platform/station_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

// The bound of the waits in this file.
class ShortWait {
 public:
  // The environment belongs to the whole process, so this bound holds for every lock the test
  // takes, not for one object.
  explicit ShortWait(const char* seconds) { ::setenv("QVX_LOCK_WAIT", seconds, 1); }
  // Runs also when an ASSERT leaves the test early, so the bound does not reach the next test.
  ~ShortWait() { ::unsetenv("QVX_LOCK_WAIT"); }
};

TEST(StationLock, ASecondTakeWaitsTellsOnceAndGivesUp) {
  ShortWait wait("0.3");
  testkit::ScratchDir scratch;
  const std::string history = (scratch / "hist.qvx").string();
  // The lock file of a run killed while it held the lock is taken over as it is.
  testkit::WriteFile(scratch / ".hist.qvx.lock", "left over");

  platform::StationLock first;
  ASSERT_TRUE(first.Take(history));
  EXPECT_EQ(first.lock_path(), scratch / ".hist.qvx.lock");
  EXPECT_EQ(testkit::ReadFile(scratch / ".hist.qvx.lock"), "left over");

  int notices = 0;
  std::string told;
  auto notice = [&](std::string_view text) {
    ++notices;
    told = text;
  };
  platform::StationLock second;
  const auto started = std::chrono::steady_clock::now();
  // Blocks this thread for the whole bound, since nothing releases the first lock meanwhile.
  EXPECT_FALSE(second.Take(history, notice));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
  EXPECT_EQ(notices, 1);
  // The bound of 0.3 seconds is told as 1 second, here and in Failure(), although the wait itself
  // is only required to last 300 ms.
  EXPECT_EQ(told, "Another run is using " + history + "; waiting up to 1 second for it to finish.");
  EXPECT_EQ(second.error(), platform::kSharingViolation);
  EXPECT_EQ(second.Failure(),
            "Another run is still using " + history + " after 1 second; nothing was changed.");
  // The run that gave up holds nothing: letting go leaves the first run's lock.
  second.Release();
  EXPECT_TRUE(testkit::Exists(scratch / ".hist.qvx.lock"));

  first.Release();
  EXPECT_FALSE(testkit::Exists(scratch / ".hist.qvx.lock"));
  // An object whose Take failed can be used again once the lock is free.
  EXPECT_TRUE(second.Take(history, notice));
  EXPECT_EQ(notices, 1);  // free at once: nothing to tell
  EXPECT_TRUE(testkit::Exists(scratch / ".hist.qvx.lock"));
}

TEST(StationLock, EveryWayToAFileOrDirectoryFindsTheSameLock) {
  ShortWait wait("0");
  testkit::ScratchDir scratch;
  testkit::WriteFile(scratch / "hist.qvx", "counts");
  fs::create_symlink("hist.qvx", scratch / "alias.qvx");
  fs::create_directories(scratch / "files" / "NEWS");

  ::setenv("DOS_ROOT", scratch.path().c_str(), 1);
  // The first pair is a file and a symbolic link to it. The second is one directory in two DOS
  // spellings that differ in drive, case and closing backslash; both lead through DOS_ROOT to
  // files/NEWS.
  const std::pair<std::string, std::string> kWays[] = {
      {(scratch / "hist.qvx").string(), (scratch / "alias.qvx").string()},
      {"\\files\\NEWS", "C:\\FILES\\news\\"},
  };
  for (const auto& [one, other] : kWays) {
    SCOPED_TRACE(other);
    platform::StationLock held;
    ASSERT_TRUE(held.Take(one));
    platform::StationLock again;
    EXPECT_FALSE(again.Take(other, [](std::string_view) {}));
    EXPECT_EQ(again.error(), platform::kSharingViolation);
  }
  ::unsetenv("DOS_ROOT");
  // A directory's lock lies beside it, not among its files.
  platform::StationLock section;
  ASSERT_TRUE(section.Take((scratch / "files" / "NEWS").string()));
  EXPECT_EQ(section.lock_path(), scratch / "files" / ".NEWS.lock");
}

TEST(StationLock, ALinkOrAPipeUnderTheLockNameIsRefusedAndLeftAlone) {
  // A long bound on purpose: the refusal must come within 1 second, which shows that Take did not
  // wait for the lock at all.
  ShortWait wait("5");
  testkit::ScratchDir scratch;
  fs::create_symlink("victim", scratch / ".linked.lock");
  ASSERT_EQ(::mkfifo((scratch / ".piped.lock").c_str(), 0600), 0);

  for (const char* name : {"linked", "piped"}) {
    SCOPED_TRACE(name);
    platform::StationLock lock;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(lock.Take((scratch / name).string()));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(lock.error(), 5);
  }
  // The link leads to a missing file, so an open that followed it and created its target would
  // leave "victim" behind.
  EXPECT_FALSE(fs::exists(scratch / "victim"));
  EXPECT_TRUE(fs::is_symlink(scratch / ".linked.lock"));
  EXPECT_TRUE(fs::is_fifo(scratch / ".piped.lock"));
}

TEST(StationLock, ADeviceIsWrittenWithoutALock) {
  platform::StationLock lock;
  EXPECT_TRUE(lock.Take("/dev/null"));
  platform::StationLock another;
  EXPECT_TRUE(another.Take("/dev/null"));  // nothing held: at once
  EXPECT_FALSE(fs::exists("/dev/.null.lock"));
}

}  // namespace
