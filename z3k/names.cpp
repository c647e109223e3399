/*
 * Splits paths into the parts that a run holds and joins them again into paths to open, with a
 * leading "/" choosing the Linux rules. SplitPath upper-cases the file name even of a Linux path,
 * so FilePath must search the directory to find the entry behind it. The remaining functions test
 * or rewrite single names, and none keeps state between calls.
 */
#include "z3k/names.h"

#include "platform/cp437.h"
#include "platform/dir_search.h"
#include "platform/dos_path.h"

namespace z3k {

bool IsLinuxPath(std::string_view path) {
  return !path.empty() && path[0] == '/';
}

std::string UpperCaseName(std::string_view text) {
  bool beyond_ascii = false;
  for (char c : text) beyond_ascii |= static_cast<unsigned char>(c) >= 0x80;
  // Bytes above ASCII that are not valid UTF-8 are taken as code page 437 letters.
  if (!beyond_ascii || !platform::IsValidUtf8(text))
    return platform::Cp437UpperCase(text);
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

PathParts SplitPath(std::string_view path) {
  bool linux_path = IsLinuxPath(path);
  std::string dir;
  std::string_view rest = path;
  if (!linux_path) {
    size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
      dir = std::string(rest.substr(0, colon + 1));
      rest.remove_prefix(colon + 1);
    }
  }
  size_t cut = linux_path ? rest.rfind('/') : rest.find_last_of("\\/");
  if (cut != std::string_view::npos) {
    // Appends to any drive already taken: "c:\work\a.txt" ends as "C:\WORK\" and "A.TXT".
    dir += rest.substr(0, cut + 1);
    rest.remove_prefix(cut + 1);
  }
  return {linux_path ? dir : UpperCaseName(dir), UpperCaseName(rest)};
}

std::string WithDirSeparator(std::string_view dir) {
  std::string result(dir);
  if (!result.empty() && (result.back() == '\\' || result.back() == '/'))
    return result;
  result += IsLinuxPath(dir) ? '/' : '\\';
  return result;
}

std::string FilePath(std::string_view dir, std::string_view name) {
  std::string path = std::string(dir) + std::string(name);
  if (!IsLinuxPath(dir) || name.empty() || name.find_first_of(":\\/") != std::string_view::npos) {
    return path;
  }
  platform::DirEntry entry;
  // An exact match wins, so "A.TXT" is not mistaken for a neighbouring "a.txt".
  if (platform::StatEntry(path, entry))
    return path;
  for (const platform::DirEntry& found :
       platform::FindEntries(path, platform::kAttrDirectory | platform::kAttrHidden)) {
    if (platform::SameNameIgnoringCase(found.name, name))
      return std::string(dir) + found.name;
  }
  // With no match the name stays as given, ready for creating a new file.
  return path;
}

std::string_view NameBase(std::string_view name) {
  // Without a dot, find gives npos and substr keeps the whole name; ".X" gives an empty base.
  return name.substr(0, name.find('.'));
}

bool HasDot(std::string_view text) {
  return text.find('.') != std::string_view::npos;
}

std::string HeaderName(std::string_view name) {
  std::string result(name);
  for (char& c : result) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126 || c == ' ' || c == ':' || c == '\\' || c == '<' || c == '>')
      c = '_';
  }
  return result;
}

bool IsCreatableName(std::string_view name) {
  if (name.empty() || name == "." || name == "..")
    return false;
  for (char c : name) {
    // Where char is signed, UTF-8 bytes would otherwise be negative and rejected as below 32.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == '/')
      return false;
  }
  return true;
}

}  // namespace z3k
