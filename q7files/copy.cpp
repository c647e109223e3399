#include "q7files/copy.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dir_search.h"
#include "platform/dos_path.h"
#include "platform/held_dir.h"
#include "platform/run_time_error.h"

namespace q7files {
namespace {

constexpr size_t kBaseWidth = 8;

std::string NumberedBase(std::string_view file_name) {
  std::string base(file_name.substr(0, kBaseWidth));
  base.resize(kBaseWidth, ' ');
  for (char& c : base) {
    if (c == ' ')
      c = '-';
  }
  return base;
}

std::string WithNumber(const std::string& stem, unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03u", number);
  return stem + digits;
}

// Splits the text of a copy's name after its last separator: the directory, then the
// start of the copy's own name.
CopyTarget SplitAtLastSeparator(const std::string& text) {
  size_t cut = text.find_last_of("\\/:");
  if (cut == std::string::npos)
    return {"", text};
  return {text.substr(0, cut + 1), text.substr(cut + 1)};
}

std::filesystem::path HostDir(const std::string& dos_dir) {
  auto host = platform::HostPath(dos_dir.empty() ? "." : dos_dir);
  return host ? *host : std::filesystem::path(dos_dir);
}

// A DOS path that names its drive's root ("\msys\", "c:\msys\") maps to the same
// directory whatever directory is current.
bool IsRooted(std::string_view dos_dir) {
  if (dos_dir.size() >= 2 && dos_dir[1] == ':')
    dos_dir.remove_prefix(2);
  return !dos_dir.empty() && (dos_dir[0] == '\\' || dos_dir[0] == '/');
}

}  // namespace

// The names of one copy directory: those it held when it was first read, and the copies
// made since. Any entry counts, also a directory or a link that leads nowhere, so that
// nothing is ever opened for writing over it by a numbered copy.
struct CopyDirectories::Index {
  explicit Index(const std::filesystem::path& host_dir) : dir(host_dir) {
    std::vector<std::string> listed;
    int error = 0;
    if (dir.IsOpen() && platform::ReadNamesIn(dir, listed, error)) {
      for (const std::string& name : listed) Add(name);
    }
  }

  void Add(const std::string& name) {
    if (!names.insert(name).second)
      return;
    auto [twin, added] = first_by_folded.emplace(platform::FoldedName(name), name);
    if (!added && name < twin->second)
      twin->second = name;
  }

  // The entry that a file named `name` is: itself, else the first of its case twins.
  std::string Existing(const std::string& name) const {
    if (names.contains(name))
      return name;
    auto twin = first_by_folded.find(platform::FoldedName(name));
    return twin == first_by_folded.end() ? name : twin->second;
  }

  bool Taken(const std::string& name) const {
    return names.contains(name) || first_by_folded.contains(platform::FoldedName(name));
  }

  platform::OpenDirectory dir;
  std::unordered_set<std::string> names;
  std::unordered_map<std::string, std::string> first_by_folded;
  // The first number not yet seen taken, by the start of a numbered copy's name.
  std::unordered_map<std::string, unsigned> next_number;
};

std::string CopyDirectoryOf(const SelectionLine& selection) {
  if (selection.file_name == kAnyValue)
    return SplitAtLastSeparator(selection.path).dir;
  return SplitAtLastSeparator(selection.path + NumberedBase(selection.file_name) + ".").dir;
}

CopyDirectories::CopyDirectories() = default;
CopyDirectories::~CopyDirectories() = default;

CopyDirectories::Index& CopyDirectories::IndexOf(const std::string& dos_dir) {
  std::string host;
  auto rooted = host_of_rooted_.find(dos_dir);
  if (rooted != host_of_rooted_.end()) {
    host = rooted->second;
  } else {
    host = HostDir(dos_dir).lexically_normal().string();
    if (IsRooted(dos_dir))
      host_of_rooted_.emplace(dos_dir, host);
  }
  auto known = by_host_dir_.find(host);
  if (known == by_host_dir_.end())
    known = by_host_dir_.emplace(host, std::make_unique<Index>(host)).first;
  return *known->second;
}

CopyTarget CopyDirectories::TargetFor(const SelectionLine& selection,
                                      std::string_view message_name) {
  if (selection.file_name == kAnyValue) {
    CopyTarget target = SplitAtLastSeparator(selection.path);
    target.entry.append(message_name);
    return target;
  }
  CopyTarget stem = SplitAtLastSeparator(selection.path + NumberedBase(selection.file_name) + ".");
  Index& index = IndexOf(stem.dir);
  // Numbers are only ever taken during a run, so the search goes on from the last one.
  // Past 999 the number simply grows a digit: a fourth digit is better than a lost copy.
  unsigned& number = index.next_number[stem.entry];
  while (index.Taken(WithNumber(stem.entry, number))) ++number;
  return {stem.dir, WithNumber(stem.entry, number)};
}

void CopyDirectories::Write(const StoredMessage& message, const CopyTarget& copy) {
  Index& index = IndexOf(copy.dir);
  std::string entry = index.Existing(copy.entry);
  if (!index.dir.IsOpen())
    platform::ThrowFromErrno(index.dir.error(), "create", copy.Name(),
                             (std::filesystem::path(index.dir.host_path()) / entry).string(), true);
  // Copies are made again over the copies of earlier runs: written over, not emptied first.
  platform::FileWriter out;
  int error = 0;
  if (!platform::OpenWriterIn(index.dir, entry, platform::FileWriter::Mode::kOverwrite, copy.Name(),
                              out, error))
    platform::ThrowFromErrno(error, "create", copy.Name(), platform::EntryPath(index.dir, entry),
                             true);
  for (size_t i = 0; i < message.LineCount(); ++i) out.WriteLine(message.Line(i));
  platform::CloseOverwritten(out, copy.Name());
  index.Add(entry);
}

SelfCopyCheck::SelfCopyCheck(std::filesystem::path host_dir) : host_dir_(std::move(host_dir)) {}

bool SelfCopyCheck::IsMessageItself(const CopyTarget& copy, std::string_view message_name) {
  // Names are looked up without regard to case, so "msg1.dat" would open "MSG1.DAT".
  if (!platform::SameNameIgnoringCase(copy.entry, message_name))
    return false;
  auto known = is_host_dir_.find(copy.dir);
  if (known == is_host_dir_.end()) {
    // By device and inode: a link or another spelling of the path leads to the same place.
    bool same = platform::SameHostFile(HostDir(copy.dir), host_dir_);
    known = is_host_dir_.emplace(copy.dir, same).first;
  }
  return known->second;
}

}  // namespace q7files
