#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/run_time_error.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::vector<std::string> SplitComponents(std::string_view rest) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : rest) {
    if (IsSeparator(c)) {
      // Empty components are dropped, so doubled, leading and trailing separators do not count:
      // "\A\\B\" gives "A" and "B".
      if (!current.empty())
        parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty())
    parts.push_back(current);
  return parts;
}

fs::path CurrentHostDir() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path("/") : cwd;
}

// True when `inner` is `outer` or lies below it (both absolute and normal).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  if (o == outer.end())
    return true;
  // A trailing empty component of "outer/" counts as its end.
  return std::next(o) == outer.end() && o->empty();
}

fs::path NormalRoot(const std::string& text) {
  fs::path p = fs::absolute(fs::path(text)).lexically_normal();
  std::string s = p.string();
  // lexically_normal keeps a trailing "/", so "/srv/dos/" is cut to "/srv/dos"; "/" alone must
  // stay.
  if (s.size() > 1 && s.back() == '/')
    s.pop_back();
  return fs::path(s);
}

// The drive whose root holds the current directory: the longest matching root among the
// drives that have one, else C.
char CurrentDrive(const fs::path& cwd) {
  char best = 'C';
  size_t best_length = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    auto root = DriveRoot(letter);
    if (!root || !IsWithin(cwd, *root))
      continue;
    size_t length = root->string().size();
    // Roots that hold the same directory lie one inside the other, so the longest is the
    // innermost: with C at "/" and D at "/srv/d", "/srv/d/x" is on D. For equal roots the first
    // letter stays.
    if (length > best_length) {
      best = letter;
      best_length = length;
    }
  }
  return best;
}

// Calls `take` with every name in `dir` but "." and ".."; false when it cannot be listed.
// Read with readdir rather than a directory_iterator: this runs for every name that does
// not exist yet (each new file), and a path object per entry would cost far more than the
// comparison.
template <typename Take>
bool ListNames(const fs::path& dir, Take take) {
  DIR* listing = ::opendir(dir.c_str());
  if (!listing)
    return false;
  while (const dirent* entry = ::readdir(listing)) {
    std::string_view candidate(entry->d_name);
    if (candidate != "." && candidate != "..")
      take(candidate);
  }
  ::closedir(listing);
  return true;
}

// The first name in name order of those that match `name` without regard to case.
void KeepFirstMatch(std::string_view candidate, std::string_view name,
                    std::optional<std::string>& best) {
  if (SameNameIgnoringCase(candidate, name) && (!best || candidate < *best))
    best = std::string(candidate);
}

// The names found by a listing in this run, by directory and name as asked for: a run
// looks the same paths up again and again (its input, its output directory), and a
// listing costs far more than one stat of the name it found. A name is taken from here
// only while an entry of that name still stands; a name that was not found is never
// kept, since the next lookup may be for a file that has been created since.
class FoundNames {
 public:
  std::optional<std::string> Get(const fs::path& dir, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = found_.find({dir.string(), name});
    if (it == found_.end())
      return std::nullopt;
    struct stat st {};
    if (::lstat((dir / it->second).c_str(), &st) != 0) {
      found_.erase(it);
      return std::nullopt;
    }
    return it->second;
  }
  void Keep(const fs::path& dir, const std::string& name, const std::string& found) {
    std::lock_guard lock(mutex_);
    found_[{dir.string(), name}] = found;
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> found_;
};

FoundNames& FoundInThisRun() {
  static FoundNames names;
  return names;
}

// The entry of `dir` named `name`: the exact name when it exists, else the first entry in
// name order that matches without regard to case.
std::optional<std::string> FindEntryName(const fs::path& dir, const std::string& name) {
  struct stat st {};
  if (::lstat((dir / name).c_str(), &st) == 0)
    return name;
  if (auto found = FoundInThisRun().Get(dir, name))
    return found;
  std::optional<std::string> best;
  ListNames(dir, [&](std::string_view candidate) { KeepFirstMatch(candidate, name, best); });
  if (best)
    FoundInThisRun().Keep(dir, name, *best);
  return best;
}

}  // namespace

bool SameHostFile(const fs::path& a, const fs::path& b) {
  struct stat sa {};
  struct stat sb {};
  // Device and inode together identify a file, so two links to it compare equal; a path that
  // cannot be examined equals nothing, not even itself.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool SameFile(std::string_view dos_a, std::string_view dos_b) {
  auto a = HostPath(dos_a);
  auto b = HostPath(dos_b);
  return a && b && SameHostFile(*a, *b);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

DirectoryNames::DirectoryNames(std::string_view dos_dir) {
  auto host = HostPath(dos_dir);
  if (!host)
    return;
  dir_ = std::move(*host);
  ok_ = ListNames(dir_, [&](std::string_view name) { names_.emplace_back(name); });
  std::sort(names_.begin(), names_.end());
}

fs::path DirectoryNames::PathOf(std::string_view name) const {
  if (std::binary_search(names_.begin(), names_.end(), name))
    return dir_ / name;
  std::optional<std::string> best;
  for (const std::string& candidate : names_) KeepFirstMatch(candidate, name, best);
  return dir_ / (best ? std::string_view(*best) : name);
}

std::optional<fs::path> DriveRoot(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  std::string variable = std::string("DOS_DRIVE_") + letter;
  // A variable that is set but empty counts as unset. For C this one comes before DOS_ROOT, and
  // "/" is the last resort, so C is never without a root.
  if (const char* value = std::getenv(variable.c_str()); value && *value)
    return NormalRoot(value);
  if (letter == 'C') {
    const char* root = std::getenv("DOS_ROOT");
    return NormalRoot(root && *root ? root : "/");
  }
  return std::nullopt;
}

std::optional<fs::path> HostPath(std::string_view dos_path) {
  // A leading "/" marks a Linux path, which is passed through without case matching or handling of
  // "..".
  if (!dos_path.empty() && dos_path[0] == '/')
    return fs::path(dos_path);

  fs::path cwd = CurrentHostDir();
  char drive = CurrentDrive(cwd);
  bool drive_named = HasDriveLetter(dos_path);
  if (drive_named) {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dos_path[0])));
    dos_path.remove_prefix(2);
  }
  auto root = DriveRoot(drive);
  if (!root)
    return std::nullopt;

  bool from_root = !dos_path.empty() && IsSeparator(dos_path[0]);
  bool cwd_on_drive = IsWithin(cwd, *root);
  // No current directory is kept per drive: "D:X" starts at the root of D unless the process is
  // already inside D.
  fs::path base = (from_root || (drive_named && !cwd_on_drive)) ? *root : cwd;
  // ".." stops at the drive's root, or at "/" for a directory outside every root.
  fs::path floor = IsWithin(base, *root) ? *root : fs::path("/");

  std::vector<std::string> below_floor;  // components between floor and the result
  // When base and floor are the same, the relative path is ".", which must not become a component.
  for (const auto& part : base.lexically_relative(floor)) {
    if (part != "." && !part.empty())
      below_floor.push_back(part.string());
  }
  bool exists_so_far = true;
  // With C at "/dos" and "/dos/work" current, "..\GAMES\NEW.TXT" drops "work", takes an existing
  // "games" for "GAMES" and, finding no such file there, keeps "NEW.TXT" as typed:
  // "/dos/games/NEW.TXT".
  for (const std::string& part : SplitComponents(dos_path)) {
    if (part == ".")
      continue;
    if (part == "..") {
      if (!below_floor.empty())
        below_floor.pop_back();
      continue;
    }
    if (exists_so_far) {
      fs::path dir = floor;
      for (const auto& p : below_floor) dir /= p;
      auto found = FindEntryName(dir, part);
      if (found) {
        below_floor.push_back(*found);
        continue;
      }
      // Below a missing name there is nothing to look up, so the remaining names are taken as
      // given, without further directory reads.
      exists_so_far = false;
    }
    below_floor.push_back(part);
  }
  fs::path result = floor;
  for (const auto& p : below_floor) result /= p;
  return result;
}

std::string CurrentDosDir() {
  fs::path cwd = CurrentHostDir();
  char drive = CurrentDrive(cwd);
  auto root = DriveRoot(drive);
  // Outside the drive's root the Linux path is returned; its leading "/" lets HostPath take it
  // back unchanged.
  if (!root || !IsWithin(cwd, *root))
    return cwd.string();
  // The braces make a string of these two characters; parentheses would ask for a repeat count.
  std::string dos{drive, ':'};
  fs::path relative = cwd.lexically_relative(*root);
  if (relative.empty() || relative == ".")
    return dos + "\\";
  for (const auto& part : relative) {
    dos.push_back('\\');
    dos.append(part.string());
  }
  return dos;
}

bool ChangeDir(std::string_view dos_path) {
  // HostPath resolves an empty path to the current directory, so without this test the change
  // would appear to succeed.
  if (dos_path.empty())
    return false;
  auto host = HostPath(dos_path);
  if (!host)
    return false;
  return ::chdir(host->c_str()) == 0;
}

void ChangeDirOrThrow(std::string_view dos_path) {
  if (!ChangeDir(dos_path)) {
    // Resolved again only to name the Linux path in the error; it is left empty when the drive has
    // no root.
    auto host = HostPath(dos_path);
    throw ErrorAt(kPathNotFound, "chdir", dos_path, host ? host->string() : std::string());
  }
}

std::string_view BaseName(std::string_view dos_path) {
  // The colon also ends the directory part, so "C:A.TXT" gives "A.TXT"; a path ending in a
  // separator gives an empty name.
  size_t cut = dos_path.find_last_of("\\/:");
  return cut == std::string_view::npos ? dos_path : dos_path.substr(cut + 1);
}

std::string HostText(std::string_view dos_path) {
  auto host = HostPath(dos_path);
  return host ? host->string() : std::string(dos_path);
}

}  // namespace platform
