#include "q7files/copy.h"

#include <cstdio>

#include "platform/dir_search.h"
#include "platform/dos_path.h"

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

// Any entry of that name counts, also a directory or a file that cannot be read, so that
// nothing is ever opened for writing over it.
bool NameTaken(const std::string& name) {
  platform::DirEntry entry;
  return platform::StatEntry(name, entry);
}

std::string WithNumber(const std::string& stem, unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03u", number);
  return stem + digits;
}

}  // namespace

std::string CopyName(const SelectionLine& selection, std::string_view message_name) {
  if (selection.file_name == kAnyValue)
    return selection.path + std::string(message_name);
  std::string stem = selection.path + NumberedBase(selection.file_name) + ".";
  unsigned number = 0;
  // Past 999 the number simply grows a digit: a fourth digit is better than a lost copy.
  while (NameTaken(WithNumber(stem, number))) ++number;
  return WithNumber(stem, number);
}

SelfCopyCheck::SelfCopyCheck(std::filesystem::path host_dir)
    : host_dir_(host_dir.lexically_normal()) {}

bool SelfCopyCheck::IsMessageItself(std::string_view copy_name, std::string_view message_name) {
  std::string_view base = platform::BaseName(copy_name);
  // Names are looked up without regard to case, so "msg1.dat" would open "MSG1.DAT".
  if (!platform::SameNameIgnoringCase(base, message_name))
    return false;
  std::string_view dir = copy_name.substr(0, copy_name.size() - base.size());
  auto known = is_host_dir_.find(dir);
  if (known == is_host_dir_.end()) {
    auto host = platform::HostPath(dir.empty() ? std::string_view(".") : dir);
    bool same = host && (*host / "").lexically_normal() == (host_dir_ / "").lexically_normal();
    known = is_host_dir_.emplace(std::string(dir), same).first;
  }
  return known->second;
}

void WriteCopy(const StoredMessage& message, std::string_view copy_name) {
  // Copies are made again over the copies of earlier runs: written over, not emptied first.
  platform::FileWriter copy = platform::FileWriter::OverwriteOrThrow(copy_name);
  for (size_t i = 0; i < message.LineCount(); ++i) copy.WriteLine(message.Line(i));
  copy.Close();
}

}  // namespace q7files
