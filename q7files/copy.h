// The extracted copies: plain text files holding the stored lines of one message.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "q7files/selection.h"
#include "q7files/stored_message.h"

namespace q7files {

// The name of the copy that `selection` makes of the message file `message_name`: the
// line's path and the message's own name when its file name is "~"; otherwise the path,
// the file name filled out to eight characters with every blank made "-", a full stop and
// the first three-digit number from 000 on for which no file exists, so that such copies
// never replace each other.
std::string CopyName(const SelectionLine& selection, std::string_view message_name);

// Tells whether a copy would be written over the message file it is made from. Made for
// one directory of the walk: it keeps the answer for each copy directory it was asked
// about, since the copies of a run go to the few paths of the selection lines.
class SelfCopyCheck {
 public:
  // `host_dir` is the Linux path of the directory whose messages are read.
  explicit SelfCopyCheck(std::filesystem::path host_dir);
  bool IsMessageItself(std::string_view copy_name, std::string_view message_name);

 private:
  std::filesystem::path host_dir_;
  std::map<std::string, bool, std::less<>> is_host_dir_;  // by copy directory
};

// Creates the copy anew and writes every stored line to it; a copy that cannot be created
// or written ends the program with the run-time error report.
void WriteCopy(const StoredMessage& message, std::string_view copy_name);

}  // namespace q7files
