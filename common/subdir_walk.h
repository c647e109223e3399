// The walk over the subdirectories of a base directory that the message programs share:
// enter the base, list its subdirectories, then enter each in turn and run the program's
// action on the files found there.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/open_directory.h"

namespace common {

// One directory of the walk, held open and current while the per-directory action runs.
class DirectoryVisit {
 public:
  DirectoryVisit(const platform::OpenDirectory& dir, std::string dos_path,
                 const std::string& file_pattern)
      : dir_(dir), dos_path_(std::move(dos_path)), file_pattern_(file_pattern) {}

  const platform::OpenDirectory& dir() const { return dir_; }
  // The plain files that match the walk's file pattern, exactly as they stand in the
  // directory, in the order the search gives. False when the directory cannot be listed:
  // it is then named on standard error, and the action leaves it at once, touching
  // nothing; the walk goes on as its settings say.
  bool ListFiles(std::vector<std::string>& files);
  // The exit code that a failed listing gives the run (0 when none failed).
  int exit_code() const { return exit_code_; }

 private:
  const platform::OpenDirectory& dir_;
  std::string dos_path_;
  const std::string& file_pattern_;
  int exit_code_ = 0;
};

struct SubdirWalk {
  std::string base_dir;              // e.g. "\msys\mail.bak"; a missing one ends with error 3
  std::string dir_pattern;           // e.g. "MSG*." or "*.*"
  std::string path_prefix;           // e.g. "\MSYS\MAIL.BAK\" (ends in a backslash)
  int skip = 0;                      // names skipped at the start of the table ("." and "..")
  std::string file_pattern = "*.*";  // the plain files taken in each directory
  std::function<void(const std::string& path)> progress_line;  // prints it for a path
  // Runs with the subdirectory current and held open in the visit, which lists its files
  // when the action asks (after any lock it takes first).
  std::function<void(DirectoryVisit& visit)> per_directory;
  std::function<void()> after_directory;  // optional, runs after each per_directory
  std::function<void()> end_action;       // the program's end action
  bool extra_visit = false;  // a last progress line with the bare prefix, then end_action
  // A directory that exists but cannot be read, entered or listed is named on standard
  // error with the reason. With this set the walk then ends as for a directory that is
  // gone (the end action at once); otherwise it goes on with the others.
  bool end_at_unreadable = false;
};

// The walk over every subdirectory of `base_dir` (past "." and ".."), each taken by its
// message files msg*.dat; `path_prefix` is the base as the progress line spells it.
SubdirWalk MessageFileWalk(std::string base_dir, std::string path_prefix);

// Performs the walk. A subdirectory that is a symbolic link is never entered, wherever it
// leads: it is named on standard error and passed over, and the walk goes on without a
// change of exit code. Returns the program's exit code: 0 once the end action has run or the
// walk has ended, or, when a directory could not be read, entered or listed, the DOS
// error of that failure (5 for access denied). Other run-time errors propagate.
int RunSubdirWalk(const SubdirWalk& walk);

// The plain files of a held directory that match `pattern`, as a visit lists them; false,
// with the errno in `error`, when it cannot be listed.
bool FindMessageFilesIn(const platform::OpenDirectory& dir, std::string_view pattern,
                        std::vector<std::string>& names, int& error);

// Prints the line a program shows as the walk enters a directory: its own lead, then "cd"
// and the directory's path, as the change of directory would be echoed.
void PrintProgressLine(std::string_view lead, const std::string& path);

// The lead of the programs that count the message files: the count between two bars.
std::string CountedLead(int count);

}  // namespace common
