#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "platform/dos_path.h"
#include "platform/open_directory.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Glob match of one part: "*" any run of characters, "?" any one character (or none at
// the end of the name, as DOS has it).
bool MatchPart(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  size_t star_p = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star_p = p++;
      star_n = n;
    } else if (star_p != std::string_view::npos) {
      p = star_p + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

void SplitAtLastDot(std::string_view text, std::string_view& base, std::string_view& ext) {
  size_t dot = text.rfind('.');
  // "." and ".." are names without an extension.
  if (dot == std::string_view::npos || text == "." || text == "..") {
    base = text;
    ext = {};
  } else {
    base = text.substr(0, dot);
    ext = text.substr(dot + 1);
  }
}

DosDateTime LocalStamp(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

// The entry `name` of the directory `dir_fd` (AT_FDCWD for a path), as `st` describes it.
DirEntry EntryFromStat(int dir_fd, const char* name_in_dir, const std::string& name,
                       const struct stat& st) {
  DirEntry entry;
  entry.name = name;
  entry.stamp = LocalStamp(st.st_mtime);
  entry.size = static_cast<std::uint64_t>(st.st_size);
  if (S_ISDIR(st.st_mode)) {
    entry.attributes |= kAttrDirectory;
  } else {
    entry.attributes |= kAttrArchive;
  }
  if (::faccessat(dir_fd, name_in_dir, W_OK, 0) != 0)
    entry.attributes |= kAttrReadOnly;
  if (name.size() > 1 && name[0] == '.' && name != "..")
    entry.attributes |= kAttrHidden;
  return entry;
}

// True when the Linux directory `host_text` (absolute, without a trailing "/") is the root
// of a drive, which has no "." and ".." entries.
bool IsDriveRoot(const std::string& host_text) {
  if (host_text == "/")
    return true;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    auto root = DriveRoot(letter);
    if (root && root->string() == host_text)
      return true;
  }
  return false;
}

// Lists the open directory `stream` into `found`; false, with `error` set, when reading it
// fails.
bool ListStream(DIR* stream, bool is_drive_root, std::string_view pattern, std::uint8_t attributes,
                EntryDetail detail, std::vector<DirEntry>& found, int& error) {
  if (pattern.empty())
    pattern = "*.*";
  // The names that match, with the kind the directory itself tells (DT_UNKNOWN on some
  // file systems, which then costs a stat).
  std::vector<std::pair<std::string, unsigned char>> names;
  while (true) {
    errno = 0;
    const struct dirent* d = ::readdir(stream);
    if (!d)
      break;
    std::string_view name = d->d_name;
    if (name == "." || name == "..")
      continue;
    if (MatchesWildcard(name, pattern))
      names.emplace_back(std::string(name), d->d_type);
  }
  // readdir tells the end of the listing from a failure only by errno.
  if (errno != 0) {
    error = errno;
    return false;
  }
  std::sort(names.begin(), names.end());

  if (!is_drive_root) {
    for (const char* dots : {"..", "."}) {
      if (MatchesWildcard(dots, pattern))
        names.insert(names.begin(), {dots, DT_DIR});
    }
  }

  bool want_dirs = (attributes & kAttrDirectory) != 0;
  bool want_hidden = (attributes & kAttrHidden) != 0;
  int dir_fd = ::dirfd(stream);
  for (auto& [name, type] : names) {
    bool hidden = name.size() > 1 && name[0] == '.' && name != "..";
    if (hidden && !want_hidden)
      continue;
    bool known = detail == EntryDetail::kNames && (type == DT_DIR || type == DT_REG);
    DirEntry entry;
    if (known) {
      if (type == DT_DIR && !want_dirs)
        continue;
      entry.name = std::move(name);
      entry.attributes = type == DT_DIR ? kAttrDirectory : kAttrArchive;
      if (hidden)
        entry.attributes |= kAttrHidden;
    } else {
      struct stat st {};
      if (::fstatat(dir_fd, name.c_str(), &st, 0) != 0)
        continue;  // a dangling link
      bool is_dir = S_ISDIR(st.st_mode);
      if (is_dir && !want_dirs)
        continue;
      if (!is_dir && !S_ISREG(st.st_mode))
        continue;  // devices, pipes, sockets
      entry = EntryFromStat(dir_fd, name.c_str(), name, st);
    }
    found.push_back(std::move(entry));
  }
  error = 0;
  return true;
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  std::string_view name_base, name_ext, pattern_base, pattern_ext;
  SplitAtLastDot(name, name_base, name_ext);
  if (pattern.find('.') == std::string_view::npos) {
    return name_ext.empty() && MatchPart(name_base, pattern);
  }
  SplitAtLastDot(pattern, pattern_base, pattern_ext);
  return MatchPart(name_base, pattern_base) && MatchPart(name_ext, pattern_ext);
}

bool StatEntry(std::string_view dos_path, DirEntry& entry) {
  auto host = HostPath(dos_path);
  struct stat st {};
  if (!host || ::stat(host->c_str(), &st) != 0)
    return false;
  entry = EntryFromStat(AT_FDCWD, host->c_str(), std::string(BaseName(dos_path)), st);
  return true;
}

std::vector<DirEntry> FindEntries(std::string_view dos_pattern, std::uint8_t attributes,
                                  EntryDetail detail) {
  size_t cut = dos_pattern.find_last_of("\\/:");
  std::string_view dir_part = cut == std::string_view::npos ? "" : dos_pattern.substr(0, cut + 1);
  std::string_view pattern =
      cut == std::string_view::npos ? dos_pattern : dos_pattern.substr(cut + 1);

  auto dir = HostPath(dir_part.empty() ? "." : dir_part);
  std::vector<DirEntry> found;
  if (!dir)
    return found;
  std::error_code ec;
  fs::path host_dir = fs::absolute(*dir, ec).lexically_normal();
  std::string host_text = host_dir.string();
  while (host_text.size() > 1 && host_text.back() == '/') host_text.pop_back();
  DIR* stream = ::opendir(host_text.c_str());
  if (!stream)
    return found;
  int error = 0;
  ListStream(stream, IsDriveRoot(host_text), pattern, attributes, detail, found, error);
  ::closedir(stream);
  return found;
}

bool FindEntriesIn(const OpenDirectory& dir, std::string_view pattern, std::uint8_t attributes,
                   EntryDetail detail, std::vector<DirEntry>& found, int& error) {
  found.clear();
  // The stream gets a descriptor of its own, so that the held one stays open; the two share
  // a read position, which the rewind puts back at the start for every listing.
  int fd = ::fcntl(dir.fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return false;
  }
  DIR* stream = ::fdopendir(fd);
  if (!stream) {
    error = errno;
    ::close(fd);
    return false;
  }
  ::rewinddir(stream);
  bool listed =
      ListStream(stream, IsDriveRoot(dir.host_path()), pattern, attributes, detail, found, error);
  ::closedir(stream);
  return listed;
}

bool StatEntryIn(const OpenDirectory& dir, std::string_view name, DirEntry& entry) {
  std::string name_text(name);
  struct stat st {};
  if (::fstatat(dir.fd(), name_text.c_str(), &st, 0) != 0)
    return false;
  entry = EntryFromStat(dir.fd(), name_text.c_str(), name_text, st);
  return true;
}

}  // namespace platform
