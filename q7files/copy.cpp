#include "q7files/copy.h"

#include <cstdio>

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

// Any entry of that name, in any case, counts, also a directory or a link that leads
// nowhere, so that nothing is ever opened for writing over it.
bool NameTaken(const platform::OpenDirectory& dir, const std::string& entry) {
  if (!dir.IsOpen())
    return false;
  platform::DirEntry found;
  return platform::ExistingNameIn(dir, entry) != entry || platform::StatEntryIn(dir, entry, found);
}

}  // namespace

CopyTarget CopyTargetFor(const SelectionLine& selection, std::string_view message_name) {
  if (selection.file_name == kAnyValue) {
    CopyTarget target = SplitAtLastSeparator(selection.path);
    target.entry.append(message_name);
    return target;
  }
  CopyTarget stem = SplitAtLastSeparator(selection.path + NumberedBase(selection.file_name) + ".");
  platform::OpenDirectory dir(HostDir(stem.dir));
  unsigned number = 0;
  // Past 999 the number simply grows a digit: a fourth digit is better than a lost copy.
  while (NameTaken(dir, WithNumber(stem.entry, number))) ++number;
  return {stem.dir, WithNumber(stem.entry, number)};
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

void WriteCopy(const StoredMessage& message, const CopyTarget& copy) {
  std::filesystem::path host_dir = HostDir(copy.dir);
  platform::OpenDirectory dir(host_dir);
  if (!dir.IsOpen())
    platform::ThrowFromErrno(dir.error(), "create", copy.Name(), (host_dir / copy.entry).string(),
                             true);
  // An entry of the same name in another case is the copy's file, as DOS has it.
  std::string entry = platform::ExistingNameIn(dir, copy.entry);
  // Copies are made again over the copies of earlier runs: written over, not emptied first.
  platform::FileWriter out;
  int error = 0;
  if (!platform::OpenWriterIn(dir, entry, platform::FileWriter::Mode::kOverwrite, copy.Name(), out,
                              error))
    platform::ThrowFromErrno(error, "create", copy.Name(), platform::EntryPath(dir, entry), true);
  for (size_t i = 0; i < message.LineCount(); ++i) out.WriteLine(message.Line(i));
  platform::CloseOverwritten(out, copy.Name());
}

}  // namespace q7files
