// DOS paths on a Linux disk.
//
// DOS_ROOT names the directory that stands for the root of drive C (default "/");
// DOS_DRIVE_<letter> gives any drive a root of its own. "\" and "/" both separate names,
// a path that begins with "/" is an ordinary Linux path, and existing names are found
// without regard to case, as DOS does.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The Linux path for a DOS path, or empty when the path names a drive that has no root
// (DOS error 3). Each existing component is matched exactly first, else without regard
// to case; the first missing component and those after it are kept as written, so the
// same path serves to create a file. ".." never climbs above a drive's root.
std::optional<std::filesystem::path> HostPath(std::string_view dos_path);

// The Linux path of `dos_path` for a report (the DOS path when it maps to none).
std::string HostText(std::string_view dos_path);

// The names of a directory, listed once, for a run that creates one file after another in
// it (z3k's pieces): each name is then found as HostPath finds it, without a listing of
// the directory for every name. A variant of a name in another case that appears in the
// directory after the listing is not seen.
class DirectoryNames {
 public:
  // Lists the directory that `dos_dir` maps to; ok() is false when it maps to none or
  // cannot be listed.
  explicit DirectoryNames(std::string_view dos_dir);
  bool ok() const { return ok_; }
  // The Linux path of `name` in the directory: the exact name when it was there, else the
  // first entry, in name order, that matches without regard to case, else `name` as
  // written.
  std::filesystem::path PathOf(std::string_view name) const;

 private:
  std::filesystem::path dir_;
  std::vector<std::string> names_;  // in name order
  bool ok_ = false;
};

// The root directory of a drive letter, or empty when the drive has none.
std::optional<std::filesystem::path> DriveRoot(char letter);

// The current directory as DOS shows it ("C:\WORK", "C:\" for a root), or the Linux
// path when the current directory lies under no drive's root.
std::string CurrentDosDir();

// Changes the current directory; false when the path does not name a directory.
bool ChangeDir(std::string_view dos_path);

// Like ChangeDir, but ends the program with run-time error 3 when it fails.
void ChangeDirOrThrow(std::string_view dos_path);

// The last component of a path (after the last "\", "/" or drive colon).
std::string_view BaseName(std::string_view dos_path);

// True when two names are equal without regard to ASCII letter case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// The name with its ASCII letters in lower case: one key for all the names that
// SameNameIgnoringCase takes as equal.
std::string FoldedName(std::string_view name);

// True when two Linux paths name the same existing file (the same device and inode),
// whatever links or spellings lead there; false when either does not exist.
bool SameHostFile(const std::filesystem::path& a, const std::filesystem::path& b);

// SameHostFile for two DOS paths.
bool SameFile(std::string_view dos_a, std::string_view dos_b);

}  // namespace platform
