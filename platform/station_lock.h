// One writer at a time for a piece of station state. A run that rewrites a history, a
// list or an output takes an advisory lock (flock) on a lock file beside it before it
// reads it, and holds the lock until the new content is in place. Another run that wants
// the same lock waits for it a bounded time, saying once on standard error that it waits
// and for what, and then gives up without having changed anything.
//
// The lock file is ".<name>.lock" in the directory of the guarded file (or directory).
// It is opened without following links and never truncated, and the run that holds the
// lock removes it when it lets go, so that nothing is left beside the station's files; a
// run that takes a lock checks that the file it locked is still the one of that name.
// Files that the BBS itself writes (the log, the backups) are read without a lock: the
// BBS never takes one.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The DOS error of a file that another program keeps for itself: the exit code of a run
// that gave up waiting.
constexpr int kSharingViolation = 32;

// How long a run waits for another: a minute, or the seconds that QVX_LOCK_WAIT gives
// (for tests, which cannot wait that long).
std::chrono::milliseconds LockWaitBound();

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

  // Takes the lock that guards `dos_path`, waiting up to LockWaitBound() for a run that
  // holds it. The notice goes to standard error unless another is given. False when the
  // lock cannot be had: `Failure()` tells why. A directory in which the lock file cannot
  // be created (no write permission, a read-only disk) is one in which nothing can be
  // replaced either: the run goes on without a lock and meets the same refusal where it
  // writes, as it always did. The texts name the file as `shown_as` when it is given.
  bool Take(std::string_view dos_path, const Notice& notice = {}, std::string_view shown_as = {});
  // Lets go of the lock and removes the lock file.
  void Release();

  // The DOS error of a failed Take: kSharingViolation after the wait, else the error of
  // the lock file.
  int error() const { return error_; }
  // A sentence for the user about a failed Take.
  std::string Failure() const;
  const std::filesystem::path& lock_path() const { return lock_path_; }

 private:
  bool Open();
  bool StillNamed() const;
  void CloseFiles();

  std::string guarded_;              // the DOS path as the program named it
  std::filesystem::path lock_path_;  // absolute, so that a change of directory keeps it
  int dir_fd_ = -1;
  int fd_ = -1;
  int error_ = 0;
  int errno_ = 0;
};

// The lock file that guards `dos_path`; empty when the drive has no root or the path names
// a device or a pipe, which take no lock.
std::optional<std::filesystem::path> LockFileFor(std::string_view dos_path);

// Takes the lock or ends the run: after the wait, the reason on standard error and run-time
// error 32 ("lock <dos_path>"); the run-time error of the lock file when it cannot be used.
// The texts name the file as `shown_as` when it is given.
StationLock TakeStationLock(std::string_view dos_path, std::string_view shown_as = {});

// Writes a line on standard error, as the notice does unless another is given.
void TellOnStandardError(std::string_view text);

// The text told to a waiting user, and the one told when the wait ran out.
std::string LockWaitNotice(std::string_view dos_path);
std::string LockGivenUpText(std::string_view dos_path);

}  // namespace platform
