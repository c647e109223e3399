#include "common/subdir_walk.h"

#include <algorithm>
#include <vector>

#include "platform/dir_search.h"
#include "platform/dos_path.h"

namespace common {
namespace {

// The names of the subdirectories matching the pattern in the current directory, in the
// order the search returns them. The table has no fixed room: a base directory with more
// subdirectories than the programs used to hold has all of them visited.
std::vector<std::string> SubdirectoryNames(const std::string& pattern) {
  std::vector<std::string> names;
  for (const platform::DirEntry& entry : platform::FindEntries(pattern, platform::kAttrDirectory,
                                                                  platform::EntryDetail::kNames)) {
    if (entry.attributes & platform::kAttrDirectory)
      names.push_back(entry.name);
  }
  return names;
}

}  // namespace

int RunSubdirWalk(const SubdirWalk& walk) {
  platform::ChangeDirOrThrow(walk.base_dir);
  // The table is complete before the first directory is entered, since every visit
  // changes the current directory.
  std::vector<std::string> names = SubdirectoryNames(walk.dir_pattern);
  size_t first = std::min(names.size(), static_cast<size_t>(std::max(walk.skip, 0)));
  for (size_t i = first; i < names.size(); ++i) {
    std::string path = walk.path_prefix + names[i];
    if (walk.progress_line)
      walk.progress_line(path);
    if (!platform::ChangeDir(path)) {
      if (walk.end_action)
        walk.end_action();
      return 0;
    }
    if (walk.per_directory)
      walk.per_directory();
    if (walk.after_directory)
      walk.after_directory();
  }
  if (walk.extra_visit) {
    if (walk.progress_line)
      walk.progress_line(walk.path_prefix);
    if (walk.end_action)
      walk.end_action();
  }
  return 0;
}

}  // namespace common
