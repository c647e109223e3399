#include "platform/held_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_path.h"
#include "platform/exit_cleanup.h"
#include "platform/full_io.h"
#include "platform/host_open.h"
#include "platform/run_time_error.h"
#include "platform/temporary_name.h"

namespace platform {
namespace {

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::unique_ptr<OpenDirectory> OpenSubdirectory(const OpenDirectory& parent, std::string_view name,
                                                int& error) {
  std::string name_text(name);
  // A link is never entered, wherever it leads: what a run finds under a directory stays
  // under it.
  struct stat entry {};
  if (::fstatat(parent.fd(), name_text.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    error = errno;
    return nullptr;
  }
  if (S_ISLNK(entry.st_mode)) {
    error = ELOOP;
    return nullptr;
  }
  // The directory is opened by its Linux path, which the reports show, and then checked
  // against the entry of the held parent: only a directory that is that entry is used, so
  // a path changed on the way (a directory renamed or swapped for a link meanwhile) is
  // refused rather than followed.
  auto sub = std::make_unique<OpenDirectory>(std::filesystem::path(parent.host_path()) / name_text);
  if (!sub->IsOpen()) {
    error = sub->error();
    return nullptr;
  }
  struct stat held {};
  if (::fstat(sub->fd(), &held) != 0 || !SameInode(held, entry)) {
    error = ENOENT;
    return nullptr;
  }
  error = 0;
  return sub;
}

int EnterDirectory(const OpenDirectory& dir) {
  return ::fchdir(dir.fd()) == 0 ? 0 : errno;
}

void EraseFileIn(const OpenDirectory& dir, std::string_view name) {
  std::string name_text(name);
  if (::unlinkat(dir.fd(), name_text.c_str(), 0) != 0) {
    std::string path = EntryPath(dir, name);
    ThrowFromErrno(errno, "erase", path, path, true);
  }
}

bool ReadNamesIn(const OpenDirectory& dir, std::vector<std::string>& names, int& error) {
  names.clear();
  int fd = ::fcntl(dir.fd(), F_DUPFD_CLOEXEC, 0);
  DIR* stream = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!stream) {
    error = errno;
    if (fd >= 0)
      ::close(fd);
    return false;
  }
  ::rewinddir(stream);
  while (true) {
    errno = 0;
    const struct dirent* d = ::readdir(stream);
    if (!d)
      break;
    std::string_view name = d->d_name;
    if (name != "." && name != "..")
      names.emplace_back(name);
  }
  error = errno;
  ::closedir(stream);
  return error == 0;
}

bool NameFitsIn(const OpenDirectory& dir, std::string_view name) {
  const long longest = ::fpathconf(dir.fd(), _PC_NAME_MAX);
  return longest < 0 || name.size() <= static_cast<size_t>(longest);
}

std::string ExistingNameIn(const OpenDirectory& dir, std::string_view name) {
  std::string name_text(name);
  struct stat st {};
  if (::fstatat(dir.fd(), name_text.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return name_text;
  std::vector<std::string> names;
  int error = 0;
  ReadNamesIn(dir, names, error);
  const std::string* best = nullptr;
  for (const std::string& candidate : names) {
    if (SameNameIgnoringCase(candidate, name) && (!best || candidate < *best))
      best = &candidate;
  }
  return best ? *best : name_text;
}

namespace {

int OpenAtRetrying(int dir_fd, const std::string& name, int flags) {
  return OpenAt(dir_fd, name.c_str(), flags | O_NOFOLLOW);
}

}  // namespace

bool OpenWriterIn(const OpenDirectory& dir, std::string_view name, FileWriter::Mode mode,
                  std::string report_name, FileWriter& writer, int& error) {
  std::string name_text(name);
  int flags = mode == FileWriter::Mode::kAppend ? O_WRONLY | O_APPEND : O_WRONLY | O_CREAT;
  if (mode == FileWriter::Mode::kCreate)
    flags |= O_TRUNC;
  if (mode == FileWriter::Mode::kCreateNew)
    flags |= O_EXCL;
  int fd = OpenAtRetrying(dir.fd(), name_text, flags);
  // A symbolic link at the name is never written through: a file that stands there is
  // written anew, so the link itself gives way to the new file and whatever it points at
  // stays as it was.
  if (fd < 0 && errno == ELOOP && mode != FileWriter::Mode::kAppend &&
      mode != FileWriter::Mode::kCreateNew && ::unlinkat(dir.fd(), name_text.c_str(), 0) == 0)
    fd = OpenAtRetrying(dir.fd(), name_text, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) {
    error = errno;
    return false;
  }
  error = 0;
  writer.Adopt(fd, std::move(report_name), EntryPath(dir, name));
  return true;
}

void CloseOverwritten(FileWriter& writer, const std::string& report_name) {
  writer.Flush();
  // The file was written from its start, so its position is the length of the new content.
  off_t written = ::lseek(writer.fd(), 0, SEEK_CUR);
  // A device or a pipe cannot be cut (EINVAL, ESPIPE) and holds no old content anyway.
  if (written >= 0 && ::ftruncate(writer.fd(), written) != 0 && errno != EINVAL) {
    ThrowFromErrno(errno, "write", report_name, writer.host_path().string(), true);
  }
  writer.Close();
}

std::optional<std::uint64_t> PlainFileSizeIn(const OpenDirectory& dir, std::string_view name) {
  std::string name_text(name);
  struct stat st {};
  if (::fstatat(dir.fd(), name_text.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool ReadPlainFileIn(const OpenDirectory& dir, std::string_view name, std::string& bytes) {
  std::string name_text(name);
  bytes.clear();
  // O_NONBLOCK: a pipe planted at the name must not hold the run; it is no plain file.
  std::uint64_t size = 0;
  int fd = OpenPlainFile(dir.fd(), name_text.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW, size);
  if (fd < 0)
    return false;
  // One byte more than the size, so that a file that grew meanwhile is read to its end.
  bytes.resize(static_cast<size_t>(size) + 1);
  std::string path = EntryPath(dir, name);
  size_t done = 0;
  while (true) {
    done += ReadFully(fd, bytes.data() + done, bytes.size() - done, path);
    if (done < bytes.size())
      break;
    bytes.resize(bytes.size() * 2);
  }
  ::close(fd);
  bytes.resize(done);
  return true;
}

namespace {

bool MayRewriteIn(const OpenDirectory& dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return true;
  return ::faccessat(dir.fd(), name.c_str(), W_OK, AT_EACCESS) == 0;
}

enum class Linked { kDone, kNameTaken, kNotHere };

// Writes `bytes` into a new file that has no name yet and links it under `name` once it is
// complete: a run killed on the way leaves nothing at all, and no temporary has to be
// named, renamed or cleared away. kNotHere when the file system cannot make such a file
// (or /proc, through which it is linked, is missing).
Linked LinkNewFileIn(const OpenDirectory& dir, const std::string& name, std::string_view bytes,
                     const std::string& report_name) {
  int fd = OpenAt(dir.fd(), ".", O_WRONLY | O_TMPFILE);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
      return Linked::kNotHere;
    ThrowFromErrno(errno, "create", report_name, EntryPath(dir, name), true);
  }
  FileWriter out;
  out.Adopt(fd, report_name, EntryPath(dir, name));
  out.Write(bytes);
  out.Flush();
  const std::string unnamed = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, unnamed.c_str(), dir.fd(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    int error = errno;
    out.Abandon();
    if (error == EEXIST)
      return Linked::kNameTaken;
    if (error == ENOENT)
      return Linked::kNotHere;
    ThrowFromErrno(error, "create", report_name, EntryPath(dir, name), true);
  }
  out.Close();
  return Linked::kDone;
}

bool NameIsTakenIn(const OpenDirectory& dir, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

bool PutFileIn(const OpenDirectory& dir, std::string_view name, std::string_view bytes,
               AtTheName at_the_name, const std::string& report_name) {
  std::string name_text(name);
  if (at_the_name == AtTheName::kReplace && !MayRewriteIn(dir, name_text))
    ThrowFromErrno(EACCES, "create", report_name, EntryPath(dir, name), true);
  // A new name is linked to a file made without one; a file that replaces another goes
  // through a named temporary, as a link cannot replace.
  if (at_the_name == AtTheName::kKeep || !NameIsTakenIn(dir, name_text)) {
    Linked linked = LinkNewFileIn(dir, name_text, bytes, report_name);
    if (linked == Linked::kDone)
      return true;
    if (linked == Linked::kNameTaken && at_the_name == AtTheName::kKeep)
      return false;
  }
  const std::string temporary = TemporaryNameFor(name);
  const std::filesystem::path temporary_path = EntryPath(dir, temporary);
  // A leftover of a killed run of the same process id would be ours by name only.
  ::unlinkat(dir.fd(), temporary.c_str(), 0);
  RegisterTemporary(temporary_path);
  struct Removal {
    int dir_fd;
    const std::string& name;
    const std::filesystem::path& path;
    bool done = false;
    ~Removal() {
      if (!done)
        ::unlinkat(dir_fd, name.c_str(), 0);
      ForgetTemporary(path);
    }
  } removal{dir.fd(), temporary, temporary_path};

  FileWriter out;
  int error = 0;
  if (!OpenWriterIn(dir, temporary, FileWriter::Mode::kCreateNew, report_name, out, error))
    ThrowFromErrno(error, "create", report_name, EntryPath(dir, name), true);
  out.Write(bytes);
  out.Close();
  int renamed;
  if (at_the_name == AtTheName::kKeep) {
    renamed =
        ::renameat2(dir.fd(), temporary.c_str(), dir.fd(), name_text.c_str(), RENAME_NOREPLACE);
    // A file system without the flag still makes a hard link only where no name stands.
    if (renamed != 0 && errno == EINVAL) {
      renamed = ::linkat(dir.fd(), temporary.c_str(), dir.fd(), name_text.c_str(), 0);
      if (renamed == 0)
        ::unlinkat(dir.fd(), temporary.c_str(), 0);
    }
  } else {
    renamed = ::renameat(dir.fd(), temporary.c_str(), dir.fd(), name_text.c_str());
  }
  if (renamed != 0) {
    if (errno == EEXIST && at_the_name == AtTheName::kKeep)
      return false;
    ThrowFromErrno(errno, "rename", report_name, EntryPath(dir, name), true);
  }
  removal.done = true;
  return true;
}

void RemoveDeadTemporariesIn(const OpenDirectory& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (IsLeftOverTemporary(name))
      ::unlinkat(dir.fd(), name.c_str(), 0);
  }
}

std::string PathOfEntry(const OpenDirectory& dir, std::string_view name) {
  bool one_name = name.find_first_of("\\/") == std::string_view::npos && name != "." &&
                  name != ".." && !(name.size() >= 2 && name[1] == ':');
  return one_name ? std::string(name) : EntryPath(dir, name);
}

std::string EntryPath(const OpenDirectory& dir, std::string_view name) {
  std::string path = dir.host_path();
  if (path.empty() || path[0] != '/') {
    std::error_code ec;
    path = std::filesystem::absolute(path, ec).lexically_normal().string();
  }
  if (path.back() != '/')
    path.push_back('/');
  return path.append(name);
}

}  // namespace platform
