// One writer at a time per directory of the station. Whatever a run changes in a directory
// (a history, a list, an output, the copies in a section), it changes under that
// directory's lock, whichever program and whichever user it is. The lock is an advisory
// lock (flock) on a descriptor of the directory itself, opened for reading only: taking it
// needs no write permission and leaves no file anywhere.
//
// A run takes the lock before it reads what it will rewrite and holds it until the new
// content is in place. A run that holds a directory's lock already takes it again at once
// (the holds are counted per directory in the process): flock belongs to the open
// descriptor, and a second descriptor of the same directory would wait for the first.
// Another run that wants the lock waits a bounded time, saying once on standard error that
// it waits and for what, and then gives up without having changed anything. Files that
// the BBS itself writes (the log, the backups) are read without a lock: the BBS never
// takes one.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The DOS error of a file that another program keeps for itself: the exit code of a run
// that gave up waiting.
constexpr int kSharingViolation = 32;

// How long a run waits for another: a minute, or the seconds that QVX_LOCK_WAIT gives
// (for tests, which cannot wait that long).
std::chrono::milliseconds LockWaitBound();

// The identity of a locked directory: every path to it, links included, finds the same.
struct DirectoryKey {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const DirectoryKey&) const = default;
};

class StationLock {
 public:
  // Told once when the lock is held by another run and the wait begins.
  using Notice = std::function<void(std::string_view text)>;

  StationLock() = default;
  ~StationLock() { Release(); }
  StationLock(StationLock&& other) noexcept;
  StationLock& operator=(StationLock&& other) noexcept;
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;

  // Takes the lock of the directory in which a change at `dos_path` happens: the
  // directory itself when the path names one, else the directory of the named file (of
  // the file a link leads to, which is the one replaced). Waits up to LockWaitBound() for
  // another run that holds it; the notice goes to standard error unless another is given.
  // False when the lock cannot be had: `Failure()` tells why. A path in a directory that
  // does not exist, or one that names a device or a pipe, needs no lock: nothing there is
  // replaced. The texts name the path as `shown_as` when it is given, else as `dos_path`.
  bool Take(std::string_view dos_path, const Notice& notice = {}, std::string_view shown_as = {});
  // Lets go of this hold; the directory is free for others once the run's last hold on it
  // is let go.
  void Release();

  // The DOS error of a failed Take: kSharingViolation after the wait, else the error of
  // opening the directory.
  int error() const { return error_; }
  // A sentence for the user about a failed Take.
  std::string Failure() const;
  // The locked directory (or the one tried), absolute; empty when none needed a lock.
  const std::filesystem::path& directory() const { return directory_; }

 private:
  bool Hold(int fd, const DirectoryKey& key, const Notice& notice);

  std::string guarded_;              // the path as the texts name it
  std::filesystem::path directory_;  // absolute, so that a change of directory keeps it
  DirectoryKey key_;
  bool held_ = false;
  int error_ = 0;
  int errno_ = 0;
};

// A claim on one file that a session keeps open and writes for a long time (kwb's save
// file), among the runs that claim it this way: an advisory lock (flock) on the file
// itself, so that the directory stays free for the other programs between the writes.
// Taken once the file exists; waits as StationLock does. A device or a pipe takes none,
// nor does a file that cannot be opened to read (the writing meets that).
class FileClaim {
 public:
  FileClaim() = default;
  ~FileClaim() { Release(); }
  FileClaim(FileClaim&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileClaim& operator=(FileClaim&& other) noexcept;
  FileClaim(const FileClaim&) = delete;
  FileClaim& operator=(const FileClaim&) = delete;

  // Claims the file at `dos_path`, waiting up to LockWaitBound() for another run that holds
  // it; the notice goes to standard error. False when it cannot be had: `Failure()` says why.
  bool Take(std::string_view dos_path);
  void Release();
  std::string Failure() const { return failure_; }

 private:
  int fd_ = -1;
  std::string failure_;
};

// Takes the lock or ends the run: after the wait, the reason on standard error and run-time
// error 32 ("lock <dos_path>", with the directory); the run-time error of the directory
// when it cannot be opened. The texts name the path as `shown_as` when it is given.
StationLock TakeStationLock(std::string_view dos_path, std::string_view shown_as = {});

// Takes the locks of the directories of several paths (as TakeStationLock), in one order
// that every run shares whatever the spelling of the paths (by device and inode), so that
// two runs that both want some of the same directories never each wait for the other.
// Each directory is locked once.
std::vector<StationLock> TakeStationLocks(const std::vector<std::string>& dos_paths);

// A program that this run starts and waits for (a step of the nightly batch) changes the
// directories that this run holds locked as part of this run: it is handed their
// descriptors, and takes their locks again at once, where it would wait for its own parent
// to the end of the bound. The handed descriptors are named in this variable.
constexpr const char* kHandedLocksVariable = "QVX_HELD_LOCKS";
// The descriptors of the directories this process holds locked now, for the program it
// starts.
std::vector<int> HeldLockDescriptors();
// Takes over the locks that the parent handed down, as its program entry does first: a
// descriptor counts only when it is a directory whose lock it holds.
void AdoptHandedDownLocks();

// Writes a line on standard error, as the notice does unless another is given.
void TellOnStandardError(std::string_view text);

// The text told to a waiting user, and the one told when the wait ran out.
std::string LockWaitNotice(std::string_view dos_path);
std::string LockGivenUpText(std::string_view dos_path);

}  // namespace platform
