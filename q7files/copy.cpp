#include "q7files/copy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dir_search.h"
#include "platform/dos_path.h"
#include "platform/held_dir.h"
#include "platform/open_directory.h"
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
      platform::RemoveDeadTemporariesIn(dir, listed);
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

  // The entries named `stem` and three digits, in any case: the numbered copies of a base.
  std::vector<std::string>& FamilyOf(const std::string& stem) {
    auto [family, added] = families.try_emplace(platform::FoldedName(stem));
    if (!added)
      return family->second;
    for (const std::string& name : names) {
      if (IsNumbered(name, stem))
        family->second.push_back(name);
    }
    std::sort(family->second.begin(), family->second.end());
    return family->second;
  }

  static bool IsNumbered(std::string_view name, std::string_view stem) {
    if (name.size() != stem.size() + 3 ||
        !platform::SameNameIgnoringCase(name.substr(0, stem.size()), stem))
      return false;
    return std::all_of(name.end() - 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
  }

  // True when the plain file `name` holds exactly `bytes`. Each file is read at most once
  // for its hash, so that a family of many copies costs one reading of each however many
  // messages are compared with it.
  bool Holds(const std::string& name, const std::string& bytes, size_t hash) {
    auto known = contents.find(name);
    if (known == contents.end()) {
      auto size = platform::PlainFileSizeIn(dir, name);
      known = contents.emplace(name, Content{size, std::nullopt}).first;
    }
    Content& content = known->second;
    if (!content.size || *content.size != bytes.size())
      return false;
    if (content.hash && *content.hash != hash)
      return false;
    std::string held;
    if (!platform::ReadPlainFileIn(dir, name, held)) {
      content.size.reset();
      return false;
    }
    content.size = held.size();
    content.hash = std::hash<std::string>{}(held);
    return held == bytes;
  }

  void Remember(const std::string& name, const std::string& bytes, size_t hash) {
    Add(name);
    contents[name] = Content{bytes.size(), hash};
  }

  struct Content {
    std::optional<std::uint64_t> size;  // none for anything but a plain file
    std::optional<size_t> hash;         // of the whole content, once it has been read
  };

  platform::OpenDirectory dir;
  std::unordered_set<std::string> names;
  std::unordered_map<std::string, std::string> first_by_folded;
  // The first number not yet seen taken, by the start of a numbered copy's name.
  std::unordered_map<std::string, unsigned> next_number;
  std::unordered_map<std::string, std::vector<std::string>> families;  // by folded stem
  std::unordered_map<std::string, Content> contents;                   // by entry
};

std::string CopyDirectoryOf(const SelectionLine& selection) {
  if (selection.file_name == kAnyValue)
    return SplitAtLastSeparator(selection.path).dir;
  return SplitAtLastSeparator(selection.path + NumberedBase(selection.file_name) + ".").dir;
}

namespace {

constexpr unsigned kLastNumber = 999;

// The bytes of a copy: every stored line, each ended by CR LF.
std::string CopyBytes(const StoredMessage& message) {
  std::string bytes;
  bytes.reserve(message.text.size() + 2 * message.LineCount());
  for (size_t i = 0; i < message.LineCount(); ++i) bytes.append(message.Line(i)).append("\r\n");
  return bytes;
}

}  // namespace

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

CopyDirectories::Index& CopyDirectories::WritableIndexOf(const CopyTarget& copy) {
  Index& index = IndexOf(copy.dir);
  if (!index.dir.IsOpen())
    platform::ThrowFromErrno(index.dir.error(), "create", copy.Name(),
                             (std::filesystem::path(index.dir.host_path()) / copy.entry).string(),
                             true);
  return index;
}

CopyTarget CopyDirectories::SameNameTarget(const SelectionLine& selection,
                                           std::string_view message_name) {
  CopyTarget target = SplitAtLastSeparator(selection.path);
  target.entry.append(message_name);
  return target;
}

CopyResult CopyDirectories::Copy(const StoredMessage& message, const SelectionLine& selection,
                                 std::string_view message_name) {
  const std::string bytes = CopyBytes(message);
  if (selection.file_name != kAnyValue)
    return CopyNumbered(bytes, selection, message_name);
  CopyTarget copy = SameNameTarget(selection, message_name);
  Index& index = WritableIndexOf(copy);
  copy.entry = index.Existing(copy.entry);
  const size_t hash = std::hash<std::string>{}(bytes);
  // The copy of an earlier run, or of an earlier message of this one, that holds the same
  // is left as it is: rewriting it would change nothing but its date.
  if (index.Taken(copy.entry) && index.Holds(copy.entry, bytes, hash))
    return {copy, true};
  platform::PutFileIn(index.dir, copy.entry, bytes, platform::AtTheName::kReplace, copy.Name());
  index.Remember(copy.entry, bytes, hash);
  return {copy, false};
}

CopyResult CopyDirectories::CopyNumbered(const std::string& bytes, const SelectionLine& selection,
                                         std::string_view message_name) {
  CopyTarget stem = SplitAtLastSeparator(selection.path + NumberedBase(selection.file_name) + ".");
  Index& index = WritableIndexOf({stem.dir, WithNumber(stem.entry, 0)});
  const size_t hash = std::hash<std::string>{}(bytes);
  std::vector<std::string>& family = index.FamilyOf(stem.entry);
  for (const std::string& name : family) {
    if (index.Holds(name, bytes, hash))
      return {{stem.dir, name}, true};
  }
  // Numbers are only ever taken during a run, so the search goes on from the last one. A
  // name that another process took meanwhile is never replaced: the next number is tried.
  unsigned& number = index.next_number[stem.entry];
  while (true) {
    while (number <= kLastNumber && index.Taken(WithNumber(stem.entry, number))) ++number;
    if (number > kLastNumber)
      throw NumbersUsedUp{stem.Name(), std::string(message_name)};
    CopyTarget copy{stem.dir, WithNumber(stem.entry, number)};
    if (platform::PutFileIn(index.dir, copy.entry, bytes, platform::AtTheName::kKeep,
                            copy.Name())) {
      index.Remember(copy.entry, bytes, hash);
      family.push_back(copy.entry);
      return {copy, false};
    }
    index.Add(copy.entry);
  }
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
