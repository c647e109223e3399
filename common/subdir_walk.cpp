#include "common/subdir_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/dos_path.h"
#include "platform/held_dir.h"
#include "platform/open_directory.h"
#include "platform/run_time_error.h"

namespace common {
namespace {

// The names of the subdirectories matching the pattern in the held base, in the order the
// search returns them. The table has no fixed room: a base directory with more
// subdirectories than the programs used to hold has all of them visited.
bool SubdirectoryNames(const platform::OpenDirectory& base, const std::string& pattern,
                       std::vector<std::string>& names, int& error) {
  std::vector<platform::DirEntry> entries;
  if (!platform::FindEntriesIn(base, pattern, platform::kAttrDirectory,
                               platform::EntryDetail::kNames, entries, error))
    return false;
  for (const platform::DirEntry& entry : entries) {
    if (entry.attributes & platform::kAttrDirectory)
      names.push_back(entry.name);
  }
  return true;
}

// Names a directory that cannot be used on standard error, and gives the exit code the
// run ends with.
int ReportUnreadable(const std::string& dos_path, const std::string& host_path, const char* what,
                     int error) {
  platform::FlushConsoles();
  std::fprintf(stderr, "Directory %s (%s) cannot be %s: %s\n", dos_path.c_str(), host_path.c_str(),
               what, std::strerror(error));
  std::fflush(stderr);
  return platform::DosErrorFromErrno(error, host_path, false);
}

void ReportPassedOver(const std::string& dos_path, const std::string& host_path) {
  platform::FlushConsoles();
  std::fprintf(stderr, "Directory %s (%s) is a symbolic link; passed over.\n", dos_path.c_str(),
               host_path.c_str());
  std::fflush(stderr);
}

bool IsGone(int error) {
  return error == ENOENT || error == ENOTDIR;
}

// Runs the program's end action and gives the exit code the walk ends with.
int EndWalk(const SubdirWalk& walk, int exit_code) {
  if (walk.end_action)
    walk.end_action();
  return exit_code;
}

}  // namespace

bool DirectoryVisit::ListFiles(std::vector<std::string>& files) {
  int error = 0;
  if (FindMessageFilesIn(dir_, file_pattern_, files, error))
    return true;
  exit_code_ = ReportUnreadable(dos_path_, dir_.host_path(), "listed", error);
  files.clear();
  return false;
}

bool FindMessageFilesIn(const platform::OpenDirectory& dir, std::string_view pattern,
                        std::vector<std::string>& names, int& error) {
  names.clear();
  std::vector<platform::DirEntry> entries;
  if (!platform::FindEntriesIn(dir, pattern, 0, platform::EntryDetail::kNames, entries, error))
    return false;
  for (platform::DirEntry& entry : entries) {
    if (!(entry.attributes & platform::kAttrDirectory))
      names.push_back(std::move(entry.name));
  }
  return true;
}

int RunSubdirWalk(const SubdirWalk& walk) {
  auto base_host = platform::HostPath(walk.base_dir);
  errno = 0;
  if (!platform::ChangeDir(walk.base_dir)) {
    // A base that may not be entered is denied; one that is missing is a path not found,
    // which the platform reports.
    if (errno == EACCES || errno == EPERM)
      platform::ThrowFromErrno(errno, "chdir", walk.base_dir,
                               base_host ? base_host->string() : walk.base_dir);
    platform::ChangeDirOrThrow(walk.base_dir);
  }
  // The base is held from here on: each subdirectory is found and entered in it by the
  // name its listing gave, whatever directory a visit leaves current.
  platform::OpenDirectory base(base_host ? *base_host : std::filesystem::path("."));
  int exit_code = 0;
  std::vector<std::string> names;
  int error = base.IsOpen() ? 0 : base.error();
  if (error == 0 && !SubdirectoryNames(base, walk.dir_pattern, names, error))
    names.clear();
  if (error != 0) {
    exit_code = ReportUnreadable(walk.base_dir, base.host_path(), "listed", error);
    if (walk.end_at_unreadable)
      return EndWalk(walk, exit_code);
  }

  size_t first = std::min(names.size(), static_cast<size_t>(std::max(walk.skip, 0)));
  for (size_t i = first; i < names.size(); ++i) {
    std::string path = walk.path_prefix + names[i];
    if (walk.progress_line)
      walk.progress_line(path);
    std::unique_ptr<platform::OpenDirectory> dir =
        platform::OpenSubdirectory(base, names[i], error);
    const char* failed = nullptr;
    if (!dir) {
      failed = "read";
    } else if ((error = platform::EnterDirectory(*dir)) != 0) {
      failed = "entered";
    }
    if (!dir && error == ELOOP) {
      // A linked directory may lead anywhere, out of the station or into a directory that
      // the walk visits by its own name: it is named and passed over, and the run goes on
      // as it would without it.
      ReportPassedOver(path, platform::EntryPath(base, names[i]));
      continue;
    }
    if (failed && IsGone(error)) {
      // A directory removed since the table was made: the walk ends, as it always has.
      return EndWalk(walk, exit_code);
    }
    if (failed) {
      std::string host = dir ? dir->host_path() : platform::EntryPath(base, names[i]);
      exit_code = ReportUnreadable(path, host, failed, error);
      if (walk.end_at_unreadable)
        return EndWalk(walk, exit_code);
      continue;
    }
    DirectoryVisit visit(*dir, path, walk.file_pattern);
    if (walk.per_directory)
      walk.per_directory(visit);
    if (visit.exit_code() != 0) {
      exit_code = visit.exit_code();
      if (walk.end_at_unreadable)
        return EndWalk(walk, exit_code);
    }
    if (walk.after_directory)
      walk.after_directory();
  }
  if (walk.extra_visit) {
    if (walk.progress_line)
      walk.progress_line(walk.path_prefix);
    return EndWalk(walk, exit_code);
  }
  return exit_code;
}

SubdirWalk MessageFileWalk(std::string base_dir, std::string path_prefix) {
  SubdirWalk walk;
  walk.base_dir = std::move(base_dir);
  walk.dir_pattern = "*.*";
  walk.path_prefix = std::move(path_prefix);
  walk.skip = 2;  // "." and ".."
  walk.file_pattern = "msg*.dat";
  return walk;
}

void PrintProgressLine(std::string_view lead, const std::string& path) {
  platform::Screen().Line(std::string(lead) + "cd" + path);
}

std::string CountedLead(int count) {
  return "******* " + std::to_string(count) + " *************************** ";
}

}  // namespace common
