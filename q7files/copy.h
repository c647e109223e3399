// The extracted copies: plain text files holding the stored lines of one message.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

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

// The directory that the copies of `selection` go to ("" for the current directory).
std::string CopyDirectoryOf(const SelectionLine& selection);

// What became of a message that a selection line matched: the copy made, or the copy
// equal to it that was already there.
struct CopyResult {
  CopyTarget target;
  bool already_there = false;
};

// The numbers 000 to 999 of a numbered copy's name are all taken: `name` is the copy's
// name up to its number, as in "c:\msys\files\sale\SALE----.", and `message` the
// message file that found no number.
struct NumbersUsedUp {
  std::string name;
  std::string message;
};

// The copy directories of one run. Each is read once, when the first copy goes there: its
// names are then kept in an index that the copies made add to, so that neither the case
// of an existing name nor a free number costs a reading of the directory per copy.
class CopyDirectories {
 public:
  CopyDirectories();
  ~CopyDirectories();
  CopyDirectories(const CopyDirectories&) = delete;
  CopyDirectories& operator=(const CopyDirectories&) = delete;

  // The copy that a selection line with the file name "~" makes of the message file
  // `message_name`: the line's path and the message's own name.
  static CopyTarget SameNameTarget(const SelectionLine& selection, std::string_view message_name);

  // Makes the copy of `message` that `selection` asks for, unless a copy equal to it byte
  // for byte is already there: under the same name when the file name is "~"; else under
  // any name of its numbered family, the path, the file name filled out to eight
  // characters with every blank made "-", a full stop and three digits. A new numbered
  // copy takes the first number from 000 on for which no entry exists in any case, so
  // that such copies never replace each other; with none left it throws NumbersUsedUp. A
  // "~" copy replaces the entry of its name, or one whose name differs only in case (as
  // DOS finds it). Either appears whole under its name or not at all. A copy that cannot
  // be made ends the program with the run-time error report.
  CopyResult Copy(const StoredMessage& message, const SelectionLine& selection,
                  std::string_view message_name);

 private:
  struct Index;
  Index& IndexOf(const std::string& dos_dir);
  Index& WritableIndexOf(const CopyTarget& copy);
  CopyResult CopyNumbered(const std::string& bytes, const SelectionLine& selection,
                          std::string_view message_name);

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
