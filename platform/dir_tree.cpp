#include "platform/dir_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/host_open.h"
#include "platform/run_time_error.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;

[[noreturn]] void Fail(int error, const std::string& operation, const fs::path& host,
                       bool writing) {
  ThrowFromErrno(error, operation, host.string(), host.string(), writing);
}

// A directory descriptor closed when it goes out of scope.
class DirFd {
 public:
  DirFd(int parent, const char* name) : fd_(OpenAt(parent, name, kDirFlags)) {}
  ~DirFd() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  DirFd(const DirFd&) = delete;
  DirFd& operator=(const DirFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

EntryKind KindOf(int dir_fd, const char* name) {
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return EntryKind::kOther;
  if (S_ISLNK(st.st_mode))
    return EntryKind::kLink;
  if (S_ISDIR(st.st_mode))
    return EntryKind::kDirectory;
  if (S_ISREG(st.st_mode))
    return EntryKind::kFile;
  return EntryKind::kOther;
}

// The names in the open directory; false with errno set when it cannot be read. The
// descriptor stays open (the listing reads a duplicate of it).
bool NamesIn(int dir_fd, std::vector<std::string>& names) {
  int listing_fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (listing_fd < 0)
    return false;
  DIR* dir = ::fdopendir(listing_fd);
  if (!dir) {
    ::close(listing_fd);
    return false;
  }
  ::rewinddir(dir);
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(std::move(name));
  }
  int error = errno;
  ::closedir(dir);
  errno = error;
  return error == 0;
}

// The names in the directory opened as `dir`, whose Linux path is `host`; a directory that
// could not be opened or read ends the run.
std::vector<std::string> NamesOrFail(const DirFd& dir, const fs::path& host) {
  if (dir.get() < 0)
    Fail(errno, "open", host, false);
  std::vector<std::string> names;
  if (!NamesIn(dir.get(), names))
    Fail(errno, "read", host, false);
  return names;
}

// Empties the directory held open and removes it from its parent.
void RemoveBelow(int parent_fd, const std::string& name, const fs::path& host) {
  if (KindOf(parent_fd, name.c_str()) != EntryKind::kDirectory) {
    if (::unlinkat(parent_fd, name.c_str(), 0) != 0 && errno != ENOENT)
      Fail(errno, "erase", host, true);
    return;
  }
  {
    DirFd dir(parent_fd, name.c_str());
    for (const std::string& inner : NamesOrFail(dir, host))
      RemoveBelow(dir.get(), inner, host / inner);
  }
  if (::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
    Fail(errno, "erase", host, true);
}

}  // namespace

void MakeDirectories(const fs::path& host_dir) {
  const fs::path absolute = fs::absolute(host_dir).lexically_normal();
  fs::path made;
  for (const fs::path& part : absolute) {
    made /= part;
    if (part.empty() || made == made.root_path() || ::mkdir(made.c_str(), 0777) == 0)
      continue;
    if (errno != EEXIST)
      Fail(errno, "make directory", made, true);
    // A link on the way to the directory is the station's own choice (a disk of its
    // own); only the last name must be a directory itself.
    struct stat st {};
    int found = made == absolute ? ::lstat(made.c_str(), &st) : ::stat(made.c_str(), &st);
    if (found != 0)
      Fail(errno, "make directory", made, true);
    if (!S_ISDIR(st.st_mode))
      Fail(made == absolute ? EACCES : ENOTDIR, "make directory", made, true);
  }
}

std::vector<TreeEntry> EntriesOf(const fs::path& host_dir) {
  DirFd dir(AT_FDCWD, host_dir.c_str());
  std::vector<std::string> names = NamesOrFail(dir, host_dir);
  std::sort(names.begin(), names.end());
  std::vector<TreeEntry> entries;
  entries.reserve(names.size());
  for (std::string& name : names) {
    EntryKind kind = KindOf(dir.get(), name.c_str());
    entries.push_back({std::move(name), kind});
  }
  return entries;
}

void RemoveTree(const fs::path& host_dir, std::string_view name) {
  DirFd dir(AT_FDCWD, host_dir.c_str());
  if (dir.get() < 0)
    Fail(errno, "open", host_dir, false);
  const std::string entry(name);
  RemoveBelow(dir.get(), entry, host_dir / entry);
}

void PointLink(const fs::path& host_dir, std::string_view name, std::string_view target) {
  DirFd dir(AT_FDCWD, host_dir.c_str());
  if (dir.get() < 0)
    Fail(errno, "open", host_dir, false);
  const std::string final_name(name);
  const fs::path host = host_dir / final_name;
  if (KindOf(dir.get(), final_name.c_str()) == EntryKind::kDirectory)
    Fail(EISDIR, "link", host, true);
  const std::string temporary = "." + final_name + "." + std::to_string(::getpid()) + ".new";
  ::unlinkat(dir.get(), temporary.c_str(), 0);
  if (::symlinkat(std::string(target).c_str(), dir.get(), temporary.c_str()) != 0)
    Fail(errno, "link", host, true);
  if (::renameat(dir.get(), temporary.c_str(), dir.get(), final_name.c_str()) != 0) {
    int error = errno;
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    Fail(error, "link", host, true);
  }
}

FileWriter AppendTo(const fs::path& host_dir, std::string_view name) {
  const fs::path host = host_dir / std::string(name);
  // Opened without waiting, so that a pipe planted at the name cannot hold the run up; only
  // a plain file is written.
  int fd = OpenAt(AT_FDCWD, host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0)
    Fail(errno, "open", host, true);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) != 0) {
    ::close(fd);
    Fail(EACCES, "open", host, true);
  }
  FileWriter writer;
  writer.Adopt(fd, host.string(), host);
  return writer;
}

}  // namespace platform
