// The extracted copies: plain text files holding the stored lines of one message.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "q7files/selection.h"
#include "q7files/stored_message.h"

namespace q7files {

// Where a copy goes: the directory that the text of its name names up to its last "\"
// (a DOS path, the selection line's), and the copy's name in that directory, which is
// taken exactly as it stands, however many "\" a message file's own name holds.
struct CopyTarget {
  std::string dir;    // "" for the current directory
  std::string entry;  // never mapped again as a path
  std::string Name() const { return dir + entry; }
};

// The directory that the copies of `selection` go to, as TargetFor names it ("" for the
// current directory).
std::string CopyDirectoryOf(const SelectionLine& selection);

// The copy directories of one run. Each is read once, when the first copy goes there: its
// names are then kept in an index that the copies made add to, so that neither the case
// of an existing name nor a free number costs a reading of the directory per copy.
class CopyDirectories {
 public:
  CopyDirectories();
  ~CopyDirectories();
  CopyDirectories(const CopyDirectories&) = delete;
  CopyDirectories& operator=(const CopyDirectories&) = delete;

  // The copy that `selection` makes of the message file `message_name`: the line's path and
  // the message's own name when its file name is "~"; otherwise the path, the file name
  // filled out to eight characters with every blank made "-", a full stop and the first
  // three-digit number from 000 on for which no entry exists in any case, so that such
  // copies never replace each other.
  CopyTarget TargetFor(const SelectionLine& selection, std::string_view message_name);

  // Writes the copy over the entry of its name, or over an entry whose name differs only
  // in case (as DOS finds it), or creates it; a copy that cannot be created or written
  // ends the program with the run-time error report.
  void Write(const StoredMessage& message, const CopyTarget& copy);

 private:
  struct Index;
  Index& IndexOf(const std::string& dos_dir);

  std::map<std::string, std::unique_ptr<Index>, std::less<>> by_host_dir_;
  // The Linux directory of each DOS path that names its drive's root: such a path leads to
  // the same place whatever directory is current.
  std::map<std::string, std::string, std::less<>> host_of_rooted_;
};

// Tells whether a copy would be written over the message file it is made from. Made for
// one directory of the walk: it keeps the answer for each copy directory it was asked
// about, since the copies of a run go to the few paths of the selection lines.
class SelfCopyCheck {
 public:
  // `host_dir` is the Linux path of the directory whose messages are read.
  explicit SelfCopyCheck(std::filesystem::path host_dir);
  bool IsMessageItself(const CopyTarget& copy, std::string_view message_name);

 private:
  std::filesystem::path host_dir_;
  std::map<std::string, bool, std::less<>> is_host_dir_;  // by copy directory
};

}  // namespace q7files
