#include "platform/station_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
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

// The directory locked as another run locks it: its own descriptor, its own flock.
class OtherRun {
 public:
  explicit OtherRun(const fs::path& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY)) {}
  ~OtherRun() { ::close(fd_); }
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;
  bool Lock() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
  void Unlock() { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StationLock, AnotherRunsLockIsWaitedForTellsOnceAndGivesUp) {
  ShortWait wait("0.3");
  testkit::ScratchDir scratch;
  const std::string history = (scratch / "hist.qvx").string();
  OtherRun other(scratch.path());
  ASSERT_TRUE(other.Lock());

  int notices = 0;
  std::string told;
  auto notice = [&](std::string_view text) {
    ++notices;
    told = text;
  };
  platform::StationLock lock;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(lock.Take(history, notice));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(told, "Another run is using " + history + "; waiting up to 1 second for it to finish.");
  EXPECT_EQ(lock.error(), platform::kSharingViolation);
  EXPECT_EQ(lock.Failure(),
            "Another run is still using " + history + " after 1 second; nothing was changed.");
  EXPECT_EQ(lock.directory(), scratch.path());

  other.Unlock();
  ASSERT_TRUE(lock.Take(history, notice));
  EXPECT_EQ(notices, 1);  // free at once: nothing to tell
  EXPECT_FALSE(other.Lock());
  lock.Release();
  EXPECT_TRUE(other.Lock());
  // The lock is the directory's own: not a file was made for it.
  EXPECT_EQ(Entries(scratch.path()), std::vector<std::string>{});
}

// Every way to a directory, and every file in it, finds the one lock, which a run that
// holds it takes again without waiting; the directory is free once the last hold goes.
TEST(StationLock, EveryPathIntoADirectoryTakesItsOneLockAgainAtOnce) {
  ShortWait wait("5");
  testkit::ScratchDir scratch;
  fs::create_directories(scratch / "msys" / "files" / "NEWS");
  fs::create_directories(scratch / "elsewhere");
  testkit::WriteFile(scratch / "elsewhere" / "real.qvx", "counts");
  fs::create_symlink("../../elsewhere/real.qvx", scratch / "msys" / "files" / "alias.qvx");
  fs::create_symlink("NEWS", scratch / "msys" / "files" / "linked");
  ::setenv("DOS_ROOT", scratch.path().c_str(), 1);

  struct Way {
    std::string first, second;
    fs::path locked;
  };
  const Way kWays[] = {
      {"\\msys\\files\\NEWS", "C:\\MSYS\\FILES\\news\\", scratch / "msys" / "files" / "NEWS"},
      {"\\msys\\files\\NEWS\\news.lst", "\\msys\\files\\linked", scratch / "msys/files/NEWS"},
      {"\\msys\\files\\new.del", "\\MSYS\\FILES", scratch / "msys" / "files"},
      // A link is replaced through the file it leads to: that file's directory changes.
      {"\\msys\\files\\alias.qvx", "\\elsewhere", scratch / "elsewhere"},
  };
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.second);
    platform::StationLock one;
    ASSERT_TRUE(one.Take(way.first));
    EXPECT_EQ(one.directory(), way.locked);
    OtherRun other(way.locked);
    EXPECT_FALSE(other.Lock());
    platform::StationLock moved;
    {
      const auto started = std::chrono::steady_clock::now();
      platform::StationLock again;
      ASSERT_TRUE(again.Take(way.second, [](std::string_view) { FAIL() << "waited for itself"; }));
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
      one.Release();
      EXPECT_FALSE(other.Lock());
      moved = std::move(again);
    }  // the hold went with the move: the lock moved from lets go of nothing
    EXPECT_FALSE(other.Lock());
    moved.Release();
    EXPECT_TRUE(other.Lock());
  }
  ::unsetenv("DOS_ROOT");
}

TEST(StationLock, ADeviceOrAMissingDirectoryNeedsNoLock) {
  testkit::ScratchDir scratch;
  OtherRun other(scratch.path());
  ASSERT_TRUE(other.Lock());
  ASSERT_EQ(::mkfifo((scratch / "pipe").c_str(), 0600), 0);
  for (const fs::path& path :
       {fs::path("/dev/null"), scratch / "pipe", scratch / "gone" / "x.rpt", scratch / "gone/"}) {
    SCOPED_TRACE(path);
    platform::StationLock lock;
    EXPECT_TRUE(lock.Take(path.string(), [](std::string_view) { FAIL() << "waited"; }));
    EXPECT_TRUE(lock.directory().empty());
  }
}

// Several directories are locked in one order whatever the order or spelling of their
// paths, each once.
TEST(StationLock, SeveralDirectoriesAreEachLockedOnce) {
  ShortWait wait("5");
  testkit::ScratchDir scratch;
  fs::create_directories(scratch / "a");
  fs::create_directories(scratch / "b");
  const std::vector<std::string> paths = {(scratch / "b" / "x").string(), (scratch / "a").string(),
                                          (scratch / "b").string() + "/",
                                          (scratch / "a" / "y").string()};
  const std::vector<platform::StationLock> locks = platform::TakeStationLocks(paths);
  ASSERT_EQ(locks.size(), 2u);
  EXPECT_NE(locks[0].directory(), locks[1].directory());
  for (const char* dir : {"a", "b"}) {
    OtherRun other(scratch / dir);
    EXPECT_FALSE(other.Lock()) << dir;
  }
}

}  // namespace
