// A made-up BBS message tree under a directory that stands for drive C: message backups
// in \msys\mail.bak, a sample q7files.dat in \msys\pas, and section directories with
// extracted copies of various ages in \msys\files. The same seed gives the same tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sampletree {

struct TreeOptions {
  std::filesystem::path root;  // stands for the root of drive C
  std::uint64_t seed = 1;
  int dirs = 3;           // MSG* directories under \msys\mail.bak
  int messages = 20;      // message files in each of them
  int section_files = 9;  // "msg*.dat" files in each section under \msys\files
  int year = 1992;        // "today", from which the ages of section files count
  int month = 3;
  int day = 12;
};

struct TreeCounts {
  int dirs = 0;
  int messages = 0;
  int section_files = 0;
};

// Grows the tree. Files that already exist are never replaced: the first one met ends
// the run with a run-time error (5, access denied) and leaves it as it was. (The command
// line also refuses a root that already holds \msys\mail.bak.)
TreeCounts GrowTree(const TreeOptions& options);

// Runs the tool with its command line; returns the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace sampletree
