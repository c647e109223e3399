#include "platform/station_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/dos_path.h"
#include "platform/host_open.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds kDefaultWait{60'000};
// Short enough that a waiting run starts soon after the other ends, long enough that the
// waiting costs nothing worth naming.
constexpr milliseconds kPollInterval{20};
// How often a lock is taken again of a directory that was replaced while the run waited
// for it, before the run goes on with the last one it holds.
constexpr int kRetakes = 8;

// The directories this process holds locked, each with its one descriptor (which holds
// the flock) and the number of holds on it.
struct HeldDirectory {
  int fd = -1;
  int holds = 0;
};

struct LockRegistry {
  std::mutex mutex;
  std::map<DirectoryKey, HeldDirectory> held;
};

LockRegistry& Registry() {
  static LockRegistry registry;
  return registry;
}

// Where a change at a path happens.
struct LockTarget {
  fs::path directory;  // absolute
  bool needs_lock = true;
};

bool EndsInSeparator(std::string_view text) {
  return !text.empty() && (text.back() == '\\' || text.back() == '/' || text.back() == ':');
}

// The directory whose lock guards a change at `dos_path`; empty when the path names a
// drive that has no root.
std::optional<LockTarget> TargetOf(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  if (!host)
    return std::nullopt;
  std::error_code ec;
  std::string text = fs::absolute(*host, ec).lexically_normal().string();
  const bool names_directory = EndsInSeparator(dos_path) || EndsInSeparator(text);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const fs::path path(text);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return LockTarget{path};
    // A device or a pipe (a report sent to /dev/null, say) is written straight, never
    // replaced: nothing in a directory changes.
    if (!S_ISREG(st.st_mode))
      return LockTarget{path.parent_path(), false};
  } else if (names_directory) {
    return LockTarget{path, false};  // no such directory: nothing in it can change
  }
  // A link is replaced by way of the file it leads to, in that file's directory.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    const fs::path real = fs::weakly_canonical(path, ec);
    if (!ec)
      return LockTarget{real.parent_path()};
  }
  return LockTarget{path.parent_path()};
}

// True unless the path now leads to another directory than the one locked.
bool StillLeadsTo(std::string_view dos_path, const DirectoryKey& locked) {
  const std::optional<LockTarget> target = TargetOf(dos_path);
  struct stat st {};
  if (!target || !target->needs_lock || ::stat(target->directory.c_str(), &st) != 0)
    return true;
  return DirectoryKey{st.st_dev, st.st_ino} == locked;
}

int OpenDirectoryForLock(const fs::path& directory) {
  return OpenAt(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY);
}

DirectoryKey KeyOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

std::string SecondsText(milliseconds bound) {
  const long long seconds = (bound.count() + 999) / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

void TellOnStandardError(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

milliseconds LockWaitBound() {
  const char* value = std::getenv("QVX_LOCK_WAIT");
  if (!value || !*value)
    return kDefaultWait;
  char* end = nullptr;
  const double seconds = std::strtod(value, &end);
  if (*end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 86400)
    return kDefaultWait;
  return milliseconds(static_cast<long long>(seconds * 1000));
}

std::string LockWaitNotice(std::string_view dos_path) {
  return "Another run is using " + std::string(dos_path) + "; waiting up to " +
         SecondsText(LockWaitBound()) + " for it to finish.";
}

std::string LockGivenUpText(std::string_view dos_path) {
  return "Another run is still using " + std::string(dos_path) + " after " +
         SecondsText(LockWaitBound()) + "; nothing was changed.";
}

StationLock::StationLock(StationLock&& other) noexcept {
  *this = std::move(other);
}

StationLock& StationLock::operator=(StationLock&& other) noexcept {
  if (this != &other) {
    Release();
    guarded_ = std::move(other.guarded_);
    directory_ = std::move(other.directory_);
    key_ = other.key_;
    held_ = std::exchange(other.held_, false);
    error_ = other.error_;
    errno_ = other.errno_;
  }
  return *this;
}

bool StationLock::Take(std::string_view dos_path, const Notice& notice, std::string_view shown_as) {
  Release();
  guarded_ = std::string(shown_as.empty() ? dos_path : shown_as);
  error_ = 0;
  errno_ = 0;
  // The run goes on to change the directory by the path it names. A directory renamed or
  // replaced while this run waited for it may no longer be the one that the path leads
  // to: the lock is then taken again, of the directory the path leads to now (which,
  // for a path from the current directory, is the one that was renamed), and the wait is
  // told only once.
  const Notice silent = [](std::string_view) {};
  for (int attempt = 0;; ++attempt) {
    directory_.clear();
    const std::optional<LockTarget> target = TargetOf(dos_path);
    if (!target) {
      error_ = kPathNotFound;
      errno_ = ENOENT;
      return false;
    }
    if (!target->needs_lock)
      return true;
    directory_ = target->directory;
    const int fd = OpenDirectoryForLock(directory_);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      errno_ = errno;
      if (fd >= 0)
        ::close(fd);
      // A directory that is not there holds nothing to change: the run meets that where
      // it opens or creates its files, as it would have without a lock.
      if (errno_ == ENOENT || errno_ == ENOTDIR) {
        errno_ = 0;
        directory_.clear();
        return true;
      }
      error_ = DosErrorFromErrno(errno_, directory_.string(), false);
      return false;
    }
    if (!Hold(fd, KeyOf(st), attempt == 0 ? notice : silent))
      return false;
    if (attempt >= kRetakes || StillLeadsTo(dos_path, key_))
      return true;
    Release();
  }
}

// Holds the directory open as `fd` with its flock, or counts one more hold when this
// process has it already. The descriptor is this hold's to keep or close.
bool StationLock::Hold(int fd, const DirectoryKey& key, const Notice& notice) {
  LockRegistry& registry = Registry();
  const auto deadline = std::chrono::steady_clock::now() + LockWaitBound();
  bool told = false;
  for (;;) {
    int failure = 0;
    {
      const std::lock_guard guard(registry.mutex);
      auto known = registry.held.find(key);
      if (known != registry.held.end()) {
        ++known->second.holds;
        ::close(fd);
        key_ = key;
        held_ = true;
        return true;
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        registry.held.emplace(key, HeldDirectory{fd, 1});
        key_ = key;
        held_ = true;
        return true;
      }
      failure = errno;
    }
    if (failure != EWOULDBLOCK && failure != EINTR) {
      ::close(fd);
      errno_ = failure;
      error_ = DosErrorFromErrno(errno_, directory_.string(), false);
      return false;
    }
    if (!told) {
      told = true;
      (notice ? notice : TellOnStandardError)(LockWaitNotice(guarded_));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      error_ = kSharingViolation;
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

void StationLock::Release() {
  if (!held_)
    return;
  held_ = false;
  LockRegistry& registry = Registry();
  const std::lock_guard guard(registry.mutex);
  auto known = registry.held.find(key_);
  if (known == registry.held.end())
    return;
  if (--known->second.holds == 0) {
    // Closing the process's one descriptor of the directory lets go of the flock.
    ::close(known->second.fd);
    registry.held.erase(known);
  }
}

std::string StationLock::Failure() const {
  if (error_ == kSharingViolation)
    return LockGivenUpText(guarded_);
  return "Cannot lock " + guarded_ + ": " + std::strerror(errno_);
}

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

bool FileClaim::Take(std::string_view dos_path) {
  Release();
  failure_.clear();
  const auto host = HostPath(dos_path);
  int fd = -1;
  if (host) {
    fd = OpenAt(AT_FDCWD, host->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  }
  // A file that cannot be opened to be claimed is met by the opening for writing that
  // follows, as it would have been without a claim.
  if (fd < 0)
    return true;
  // A device or a pipe is written straight and shared by whoever writes it: nothing to
  // claim.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + LockWaitBound();
  bool told = false;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      failure_ = "Cannot lock " + std::string(dos_path) + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (!told) {
      told = true;
      TellOnStandardError(LockWaitNotice(dos_path));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      failure_ = LockGivenUpText(dos_path);
      ::close(fd);
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  fd_ = fd;
  return true;
}

void FileClaim::Release() {
  if (fd_ >= 0)
    ::close(std::exchange(fd_, -1));
}

std::vector<int> HeldLockDescriptors() {
  LockRegistry& registry = Registry();
  const std::lock_guard guard(registry.mutex);
  std::vector<int> fds;
  for (const auto& [key, held] : registry.held) fds.push_back(held.fd);
  return fds;
}

void AdoptHandedDownLocks() {
  const char* value = std::getenv(kHandedLocksVariable);
  if (!value)
    return;
  const std::string list(value);
  // The descriptors are this process's own from here on: a program that it starts in turn
  // is handed them anew, and one that it runs otherwise never sees a list that is not its.
  ::unsetenv(kHandedLocksVariable);
  LockRegistry& registry = Registry();
  const std::lock_guard guard(registry.mutex);
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos)
      end = list.size();
    const std::string number = list.substr(at, end - at);
    at = end + 1;
    char* stop = nullptr;
    const long fd = std::strtol(number.c_str(), &stop, 10);
    if (number.empty() || *stop != '\0' || fd < 3 || fd > 65535)
      continue;
    struct stat st {};
    const int descriptor = static_cast<int>(fd);
    if (::fstat(descriptor, &st) != 0 || !S_ISDIR(st.st_mode))
      continue;
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    // The lock belongs to the open descriptor that the parent shares: taking it here
    // succeeds only when the parent holds it, or when nobody does.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
      continue;
    // The one hold counted here is never let go: the parent lets go of the lock.
    registry.held.emplace(KeyOf(st), HeldDirectory{descriptor, 1});
  }
}

StationLock TakeStationLock(std::string_view dos_path, std::string_view shown_as) {
  StationLock lock;
  if (!lock.Take(dos_path, {}, shown_as)) {
    if (lock.error() == kSharingViolation)
      TellOnStandardError(lock.Failure());
    throw ErrorAt(lock.error(), "lock", shown_as.empty() ? dos_path : shown_as,
                  lock.directory().string());
  }
  return lock;
}

std::vector<StationLock> TakeStationLocks(const std::vector<std::string>& dos_paths) {
  // Paths whose directory cannot be told yet come first, in their own order: they take no
  // lock, or end the run before any other is waited for.
  std::vector<std::pair<DirectoryKey, std::string>> ordered;
  for (const std::string& path : dos_paths) {
    DirectoryKey key;
    const std::optional<LockTarget> target = TargetOf(path);
    struct stat st {};
    if (target && target->needs_lock && ::stat(target->directory.c_str(), &st) == 0)
      key = KeyOf(st);
    ordered.emplace_back(key, path);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<StationLock> locks;
  const DirectoryKey none;
  for (size_t i = 0; i < ordered.size(); ++i) {
    if (i > 0 && ordered[i].first != none && ordered[i].first == ordered[i - 1].first)
      continue;
    locks.push_back(TakeStationLock(ordered[i].second));
  }
  return locks;
}

}  // namespace platform
