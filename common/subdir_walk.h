// The walk over the subdirectories of a base directory that the message programs share:
// enter the base, list its subdirectories, then enter each in turn and run the program's
// action there.
#pragma once

#include <functional>
#include <string>

namespace common {

struct SubdirWalk {
  std::string base_dir;       // e.g. "\msys\mail.bak"; a missing one ends with error 3
  std::string dir_pattern;    // e.g. "MSG*." or "*.*"
  std::string path_prefix;    // e.g. "\MSYS\MAIL.BAK\" (ends in a backslash)
  int skip = 0;               // names skipped at the start of the table ("." and "..")
  std::function<void(const std::string& path)> progress_line;  // prints it for a path
  std::function<void()> per_directory;  // runs with the subdirectory current
  std::function<void()> after_directory;  // optional, runs after each per_directory
  std::function<void()> end_action;     // the program's end action
  bool extra_visit = false;   // a last progress line with the bare prefix, then end_action
};

// Performs the walk. Returns the program's exit code (0) once the end action has run or
// the walk has ended; run-time errors propagate.
int RunSubdirWalk(const SubdirWalk& walk);

}  // namespace common
