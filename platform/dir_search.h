// Directory search as DOS find-first/find-next gives it: wildcard patterns matched
// without regard to case, "." and ".." first in a subdirectory, then the entries in
// name order, each with its attribute byte and its last-change date and time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class OpenDirectory;

constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;

// A date and time in local time.
struct DosDateTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct DirEntry {
  std::string name;
  std::uint8_t attributes = 0;
  DosDateTime stamp;
  std::uint64_t size = 0;
};

// True when `name` matches the DOS wildcard `pattern` ("*.*", "MSG*.", "msg*.dat"),
// letters compared without regard to case. Name and pattern are split at their last
// full stop; a pattern without one matches names without an extension.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// How much of each entry a search fills in. kNames leaves out the date, the time, the
// size and the read-only bit, which saves a look at every entry when only the names and
// kinds are wanted.
enum class EntryDetail { kFull, kNames };

// The entries matching the last component of `dos_pattern` in the directory that the
// rest names. Plain files are always taken; directories only when `attributes` holds
// kAttrDirectory, hidden entries (names that begin with a dot) only with kAttrHidden.
// A directory that cannot be read gives no entries.
std::vector<DirEntry> FindEntries(std::string_view dos_pattern, std::uint8_t attributes,
                                  EntryDetail detail = EntryDetail::kFull);

// The attributes, date and time of one file; false when it does not exist.
bool StatEntry(std::string_view dos_path, DirEntry& entry);

// The search of FindEntries in a directory held open, `pattern` being a name pattern
// alone. Unlike FindEntries it tells a directory that cannot be listed from an empty one:
// false, with the errno in `error`.
bool FindEntriesIn(const OpenDirectory& dir, std::string_view pattern, std::uint8_t attributes,
                   EntryDetail detail, std::vector<DirEntry>& found, int& error);

// StatEntry for the entry `name` of a held directory, by that exact name.
bool StatEntryIn(const OpenDirectory& dir, std::string_view name, DirEntry& entry);

}  // namespace platform
