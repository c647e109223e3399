// Calls on a tree of directories that a program keeps for itself (a nightly batch's dated
// report folders): making its directories, listing and removing its entries and pointing
// a link at one of them. No call follows a symbolic link below the directory it is given:
// a link planted in the tree is an entry like any other, never the way into another.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_writer.h"

namespace platform {

enum class EntryKind { kDirectory, kFile, kLink, kOther };

struct TreeEntry {
  std::string name;
  EntryKind kind;
};

// Makes the directory and those above it that are missing; run-time error when it
// cannot, or when the name holds something other than a directory (a link to one
// included: error 5).
void MakeDirectories(const std::filesystem::path& host_dir);

// The entries of the directory but "." and "..", each as it stands (a link as a link), in
// name order; run-time error when the directory cannot be read.
std::vector<TreeEntry> EntriesOf(const std::filesystem::path& host_dir);

// Removes the entry `name` of `host_dir`, with everything in it when it is a directory.
// Links are removed as links, never followed. Run-time error when something cannot be
// removed.
void RemoveTree(const std::filesystem::path& host_dir, std::string_view name);

// Makes `name` in `host_dir` a symbolic link to `target` in one step: a new link is made
// beside it and renamed over the old one, so that the name leads to the old target or to
// the new one at every moment. Run-time error when it cannot (a directory of that name
// is never replaced).
void PointLink(const std::filesystem::path& host_dir, std::string_view name,
               std::string_view target);

// Opens the file `name` of `host_dir` for writing at its end, created when missing, never
// through a link; run-time error when it cannot.
FileWriter AppendTo(const std::filesystem::path& host_dir, std::string_view name);

}  // namespace platform
