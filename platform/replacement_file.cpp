#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/dos_path.h"
#include "platform/exit_cleanup.h"
#include "platform/file_names.h"
#include "platform/host_open.h"
#include "platform/run_time_error.h"
#include "platform/temporary_name.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Forces a directory's entries to the disk, so that a rename in it lasts a crash; a file
// system that cannot sync a directory (EINVAL) is taken as it is.
void SyncDirectory(const fs::path& host_dir) {
  int fd = ::open(host_dir.empty() ? "." : host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  if (::fsync(fd) != 0 && errno != EINVAL) {
    int error = errno;
    ::close(fd);
    ThrowFromErrno(error, "sync directory", host_dir.string(), host_dir.string(), true);
  }
  ::close(fd);
}

}  // namespace

namespace {

// Removes the temporaries ".<name>.<pid>.tmp" of runs that no longer live.
void RemoveStaleTemporaries(const fs::path& target) {
  const std::string name = target.filename().string();
  std::error_code ec;
  for (auto it = fs::directory_iterator(target.parent_path(), ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (IsLeftOverTemporaryOf(it->path().filename().string(), name)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// The file that replacing `host` replaces: the real file behind a symbolic link, not the
// link.
fs::path RealTarget(const fs::path& host) {
  std::error_code ec;
  fs::path target = fs::absolute(host, ec);
  if (fs::is_symlink(target, ec))
    target = fs::weakly_canonical(target, ec);
  return target;
}

// A device or a pipe holds no content to keep whole, and a rename would put a plain file
// in its place (a link to /dev/null would replace /dev/null itself): such a target is
// written straight.
bool IsWrittenStraight(const struct stat& st) {
  return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
}

// DOS does not rewrite a read-only file, and a rename would replace a file that the user
// may not write only because the directory allows it: such a file is refused (EACCES).
bool MayRewrite(const fs::path& target) {
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// ReplacementFile

ReplacementFile::ReplacementFile(std::string_view dos_path, Links links) {
  if (!Open(dos_path, links))
    ThrowFailure();
}

bool ReplacementFile::Open(std::string_view dos_path, Links links) {
  name_ = std::string(dos_path);
  error_ = 0;
  auto host = HostPath(dos_path);
  if (!host)
    return Failed(0, {});
  struct stat old {};
  bool exists;
  if (links == Links::kThisName) {
    std::error_code ec;
    target_ = fs::absolute(*host, ec);
    exists = ::lstat(target_.c_str(), &old) == 0;
  } else {
    target_ = RealTarget(*host);
    exists = ::stat(target_.c_str(), &old) == 0;
  }
  if (exists && IsWrittenStraight(old))
    return OpenStraight();
  // A link replaced by the new file keeps nothing of itself: no mode to copy, no right to
  // ask about (the right to replace it is the directory's).
  if (exists && S_ISLNK(old.st_mode)) {
    exists = false;
  } else if (exists && !MayRewrite(target_)) {
    return Failed(EACCES, target_);
  }
  RemoveStaleTemporaries(target_);
  temporary_ = target_.parent_path() / TemporaryNameFor(target_.filename().string());
  RegisterTemporary(temporary_);
  int fd = OpenAt(AT_FDCWD, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) {
    int error = errno;
    ForgetTemporary(temporary_);
    fs::path tried = std::exchange(temporary_, {});
    return Failed(error, tried);
  }
  if (exists)
    ::fchmod(fd, old.st_mode & 07777);
  writer_.Adopt(fd, name_, temporary_);
  return true;
}

bool ReplacementFile::OpenStraight() {
  int fd = OpenAt(AT_FDCWD, target_.c_str(), O_WRONLY);
  if (fd < 0)
    return Failed(errno, target_);
  writer_.Adopt(fd, name_, target_);
  return true;
}

bool ReplacementFile::Failed(int error_number, const fs::path& tried) {
  error_ = error_number;
  tried_ = tried;
  return false;
}

void ReplacementFile::ThrowFailure() const {
  if (tried_.empty())
    throw RunTimeError{kPathNotFound, "create " + name_};
  ThrowFromErrno(error_, "create", name_, tried_.string(), true);
}

ReplacementFile::~ReplacementFile() {
  if (committed_)
    return;
  writer_.Abandon();
  if (temporary_.empty())
    return;
  ::unlink(temporary_.c_str());
  ForgetTemporary(temporary_);
}

void ReplacementFile::Commit() {
  if (!TryCommit())
    ThrowCommitFailure();
}

void ReplacementFile::ThrowCommitFailure() const {
  if (error_ == 0)
    writer_.ThrowFailure();
  ThrowFromErrno(error_, "rename", name_, target_.string(), true);
}

bool ReplacementFile::TryCommit() {
  if (!WriteOut() || !PutInPlace())
    return false;
  const fs::path changed = ChangedDirectory();
  if (!changed.empty())
    SyncDirectory(changed);
  return true;
}

void ReplacementFile::CommitInOrder(ReplacementFile& first, ReplacementFile& second) {
  if (!first.WriteOut())
    first.ThrowCommitFailure();
  if (!second.WriteOut())
    second.ThrowCommitFailure();
  if (!first.PutInPlace())
    first.ThrowCommitFailure();
  if (!second.PutInPlace())
    second.ThrowCommitFailure();
  const fs::path first_changed = first.ChangedDirectory();
  const fs::path second_changed = second.ChangedDirectory();
  if (!first_changed.empty())
    SyncDirectory(first_changed);
  if (!second_changed.empty() && second_changed != first_changed)
    SyncDirectory(second_changed);
}

// A failure of the writer leaves error_ at 0; only a failed rename sets it.
bool ReplacementFile::WriteOut() {
  if (temporary_.empty()) {  // written straight
    committed_ = writer_.TryClose();
    return committed_;
  }
  return writer_.TrySync() && writer_.TryClose();
}

bool ReplacementFile::PutInPlace() {
  if (temporary_.empty())
    return committed_;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0)
    return Failed(errno, target_);
  committed_ = true;
  ForgetTemporary(temporary_);
  return true;
}

fs::path ReplacementFile::ChangedDirectory() const {
  return temporary_.empty() ? fs::path() : target_.parent_path();
}

// ---------------------------------------------------------------------------------------
// NamedTemporary

NamedTemporary::NamedTemporary(std::string_view dos_path) : name_(dos_path) {
  auto host = HostPath(dos_path);
  if (!host)
    throw RunTimeError{kPathNotFound, "create " + name_};
  std::error_code ec;
  host_ = fs::absolute(*host, ec);
  RemoveLeftover();
  RegisterTemporary(host_);
  int fd = OpenAt(AT_FDCWD, host_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0) {
    int error = errno;
    ForgetTemporary(host_);
    ThrowFromErrno(error, "create", name_, host_.string(), true);
  }
  struct stat st {};
  ::fstat(fd, &st);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  writer_.Adopt(fd, name_, host_);
}

NamedTemporary::~NamedTemporary() {
  if (moved_)
    return;
  writer_.Abandon();
  if (IsStillOurs())
    ::unlink(host_.c_str());
  ForgetTemporary(host_);
}

void NamedTemporary::RemoveLeftover() const {
  struct stat st {};
  if (::lstat(host_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    ::unlink(host_.c_str());
}

bool NamedTemporary::IsStillOurs() const {
  struct stat st {};
  return ::lstat(host_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

void NamedTemporary::Close() {
  if (!writer_.IsOpen())
    return;
  writer_.Sync();
  writer_.Close();
}

void NamedTemporary::MoveOver(std::string_view target) {
  Close();
  platform::MoveOver(name_, target);
  moved_ = true;
  ForgetTemporary(host_);
}

// ---------------------------------------------------------------------------------------
// MoveOver

void MoveOver(std::string_view from, std::string_view to) {
  auto host_from = HostPath(from);
  auto host_to = HostPath(to);
  std::string place = std::string(from) + " to " + std::string(to);
  if (!host_from || !host_to)
    throw RunTimeError{kPathNotFound, "rename " + place};
  fs::path target = RealTarget(*host_to);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !IsWrittenStraight(old) && !MayRewrite(target)) {
    ThrowFromErrno(EACCES, "rename", place, target.string(), true);
  }
  if (!exists || !IsWrittenStraight(old)) {
    if (exists)
      ::chmod(host_from->c_str(), old.st_mode & 07777);
    if (::rename(host_from->c_str(), target.c_str()) == 0) {
      SyncDirectory(target.parent_path());
      return;
    }
    if (errno != EXDEV)
      ThrowFromErrno(errno, "rename", place, host_from->string());
  }
  // Across file systems, or into a device: the content goes through a replacement, which
  // keeps the old file whole until it is complete (and writes a device straight).
  ByteReader source;
  if (!source.Open(from))
    ThrowFromErrno(source.error(), "open", std::string(from), host_from->string());
  ReplacementFile replacement(target.string());
  std::vector<char> chunk(1 << 16);
  while (size_t n = source.Read(chunk.data(), chunk.size())) {
    replacement.Write(std::string_view(chunk.data(), n));
  }
  source.Close();
  replacement.Commit();
  EraseFile(from);
}

}  // namespace platform
