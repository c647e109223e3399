#include "platform/dir_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "platform/dos_path.h"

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

DirEntry EntryFromStat(const std::string& name, const fs::path& host, const struct stat& st) {
  DirEntry entry;
  entry.name = name;
  entry.stamp = LocalStamp(st.st_mtime);
  entry.size = static_cast<std::uint64_t>(st.st_size);
  if (S_ISDIR(st.st_mode)) {
    entry.attributes |= kAttrDirectory;
  } else {
    entry.attributes |= kAttrArchive;
  }
  if (::access(host.c_str(), W_OK) != 0) entry.attributes |= kAttrReadOnly;
  if (name.size() > 1 && name[0] == '.' && name != "..") entry.attributes |= kAttrHidden;
  return entry;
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
  if (!host || ::stat(host->c_str(), &st) != 0) return false;
  entry = EntryFromStat(std::string(BaseName(dos_path)), *host, st);
  return true;
}

std::vector<DirEntry> FindEntries(std::string_view dos_pattern, std::uint8_t attributes) {
  size_t cut = dos_pattern.find_last_of("\\/:");
  std::string_view dir_part = cut == std::string_view::npos ? "" : dos_pattern.substr(0, cut + 1);
  std::string_view pattern = cut == std::string_view::npos ? dos_pattern : dos_pattern.substr(cut + 1);
  if (pattern.empty()) pattern = "*.*";

  auto dir = HostPath(dir_part.empty() ? "." : dir_part);
  std::vector<DirEntry> found;
  if (!dir) return found;
  std::error_code ec;
  fs::path host_dir = fs::absolute(*dir, ec).lexically_normal();
  if (ec || !fs::is_directory(host_dir, ec)) return found;

  bool want_dirs = (attributes & kAttrDirectory) != 0;
  bool want_hidden = (attributes & kAttrHidden) != 0;
  std::vector<std::string> names;
  for (auto it = fs::directory_iterator(host_dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());

  // A drive's root has no "." and ".." entries; every other directory has both.
  std::string host_text = host_dir.string();
  while (host_text.size() > 1 && host_text.back() == '/') host_text.pop_back();
  bool is_root = host_text == "/";
  for (char letter = 'A'; letter <= 'Z' && !is_root; ++letter) {
    auto root = DriveRoot(letter);
    if (root && root->string() == host_text) is_root = true;
  }
  if (!is_root) names.insert(names.begin(), {".", ".."});

  for (const std::string& name : names) {
    if (!MatchesWildcard(name, pattern)) continue;
    fs::path host = fs::path(host_text) / name;
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) continue;  // a dangling link
    DirEntry entry = EntryFromStat(name, host, st);
    bool is_dir = (entry.attributes & kAttrDirectory) != 0;
    if (is_dir && !want_dirs) continue;
    if (!is_dir && !S_ISREG(st.st_mode)) continue;  // devices, pipes, sockets
    if ((entry.attributes & kAttrHidden) && !want_hidden) continue;
    found.push_back(std::move(entry));
  }
  return found;
}

}  // namespace platform
