// The report that a history program writes must not land on a file that the run reads.
#pragma once

#include <string_view>

namespace common {

// True when writing `output` would write over `input` (both DOS paths): the two lead to
// one file (the same device and inode, whatever links or spellings lead there), or,
// while `input` does not exist yet, `output` names the entry that creating `input` would
// make: the same name, letter case aside, in the same directory, directly or through a
// symbolic link.
bool WouldWriteOver(std::string_view output, std::string_view input);

}  // namespace common
