#include "platform/station_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/dos_path.h"
#include "platform/exit_cleanup.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds kDefaultWait{60'000};
// Short enough that a waiting run starts soon after the other ends, long enough that the
// waiting costs nothing worth naming.
constexpr milliseconds kPollInterval{20};

struct LockPlace {
  fs::path guarded;  // the real file or directory
  fs::path lock;     // its lock file
};

// The lock file of a guarded path: beside the real file when the path is a link, so that
// every way to the same file finds the same lock. A directory is guarded from its parent.
std::optional<LockPlace> LockPlaceFor(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  if (!host)
    return std::nullopt;
  std::error_code ec;
  std::string text = fs::absolute(*host, ec).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  fs::path target(text);
  if (fs::is_symlink(target, ec))
    target = fs::weakly_canonical(target, ec);
  std::string name = target.filename().string();
  if (name.empty())
    return LockPlace{target, target / ".station.lock"};
  return LockPlace{target, target.parent_path() / ("." + name + ".lock")};
}

// A device or a pipe (a report sent to /dev/null, say) is written straight, never
// replaced: it needs no lock, and none is made beside it.
bool IsLockable(const fs::path& guarded) {
  struct stat st {};
  if (::stat(guarded.c_str(), &st) != 0)
    return true;
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// Errors that mean that nothing can be created in the directory of the guarded file:
// no write permission, a read-only or full disk, no such directory.
bool NothingCanBeCreated(int error_number) {
  switch (error_number) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case ENOENT:
    case ENOTDIR:
      return true;
    default:
      return false;
  }
}

int OpenRetrying(int dir_fd, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(dir_fd, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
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

std::optional<fs::path> LockFileFor(std::string_view dos_path) {
  auto place = LockPlaceFor(dos_path);
  if (!place || !IsLockable(place->guarded))
    return std::nullopt;
  return place->lock;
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
    lock_path_ = std::move(other.lock_path_);
    dir_fd_ = other.dir_fd_;
    fd_ = other.fd_;
    error_ = other.error_;
    errno_ = other.errno_;
    other.dir_fd_ = -1;
    other.fd_ = -1;
    other.lock_path_.clear();
  }
  return *this;
}

bool StationLock::Take(std::string_view dos_path, const Notice& notice, std::string_view shown_as) {
  Release();
  guarded_ = std::string(shown_as.empty() ? dos_path : shown_as);
  error_ = 0;
  errno_ = 0;
  auto place = LockPlaceFor(dos_path);
  if (!place) {
    error_ = kPathNotFound;
    errno_ = ENOENT;
    return false;
  }
  if (!IsLockable(place->guarded))
    return true;
  lock_path_ = place->lock;
  const auto deadline = std::chrono::steady_clock::now() + LockWaitBound();
  bool told = false;
  for (;;) {
    if (fd_ < 0 && !Open()) {
      if (NothingCanBeCreated(errno_)) {
        error_ = 0;
        errno_ = 0;
        return true;  // unlocked, as the header says
      }
      return false;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      if (StillNamed()) {
        RegisterTemporary(lock_path_);
        return true;
      }
      // The run before let go of it and removed it: the lock is a new file of that name.
      CloseFiles();
      if (std::chrono::steady_clock::now() < deadline)
        continue;
      error_ = kSharingViolation;
      return false;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      errno_ = errno;
      error_ = DosErrorFromErrno(errno_, lock_path_.string(), true);
      CloseFiles();
      return false;
    }
    if (!told) {
      told = true;
      (notice ? notice : TellOnStandardError)(LockWaitNotice(guarded_));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      CloseFiles();
      error_ = kSharingViolation;
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Opens (or creates) the lock file, never through a link and never emptying it; a device
// or a pipe planted under its name is refused (O_NONBLOCK keeps the open of a pipe from
// hanging).
bool StationLock::Open() {
  const std::string dir = lock_path_.parent_path().string();
  const std::string name = lock_path_.filename().string();
  dir_fd_ = OpenRetrying(AT_FDCWD, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) {
    errno_ = errno;
    error_ = DosErrorFromErrno(errno_, dir, false);
    return false;
  }
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  fd_ = OpenRetrying(dir_fd_, name.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  // Another user's lock file, readable to all, serves as well opened for reading.
  if (fd_ < 0 && errno == EACCES)
    fd_ = OpenRetrying(dir_fd_, name.c_str(), O_RDONLY | kFlags);
  struct stat st {};
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
    CloseFiles();
    errno = EEXIST;  // something else has that name
  }
  if (fd_ < 0) {
    errno_ = errno;
    // A link where the lock file belongs is refused as DOS refuses a file it may not use.
    error_ = errno_ == ELOOP ? kAccessDenied : DosErrorFromErrno(errno_, lock_path_.string(), true);
    CloseFiles();
    return false;
  }
  return true;
}

bool StationLock::StillNamed() const {
  struct stat held {
  }, named{};
  if (::fstat(fd_, &held) != 0)
    return false;
  if (::fstatat(dir_fd_, lock_path_.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void StationLock::Release() {
  if (fd_ >= 0) {
    // Removed while still held: a run that has the file open finds it gone once it gets
    // the lock, and makes a new one.
    ForgetTemporary(lock_path_);
    ::unlinkat(dir_fd_, lock_path_.filename().c_str(), 0);
  }
  CloseFiles();
}

void StationLock::CloseFiles() {
  if (fd_ >= 0)
    ::close(fd_);
  if (dir_fd_ >= 0)
    ::close(dir_fd_);
  fd_ = -1;
  dir_fd_ = -1;
}

std::string StationLock::Failure() const {
  if (error_ == kSharingViolation)
    return LockGivenUpText(guarded_);
  return "Cannot lock " + guarded_ + ": " + std::strerror(errno_);
}

StationLock TakeStationLock(std::string_view dos_path, std::string_view shown_as) {
  StationLock lock;
  if (!lock.Take(dos_path, {}, shown_as)) {
    if (lock.error() == kSharingViolation)
      TellOnStandardError(lock.Failure());
    throw ErrorAt(lock.error(), "lock", shown_as.empty() ? dos_path : shown_as,
                  lock.lock_path().string());
  }
  return lock;
}

}  // namespace platform
