// The extracted copies: plain text files holding the stored lines of one message.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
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

// The copy that `selection` makes of the message file `message_name`: the line's path and
// the message's own name when its file name is "~"; otherwise the path, the file name
// filled out to eight characters with every blank made "-", a full stop and the first
// three-digit number from 000 on for which no entry exists, so that such copies never
// replace each other.
CopyTarget CopyTargetFor(const SelectionLine& selection, std::string_view message_name);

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

// Creates the copy anew and writes every stored line to it; a copy that cannot be created
// or written ends the program with the run-time error report.
void WriteCopy(const StoredMessage& message, const CopyTarget& copy);

}  // namespace q7files
