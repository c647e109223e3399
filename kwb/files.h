// Questions about the files that kwb is asked to write.
#pragma once

#include <string_view>

namespace kwb {

// True when something of that name exists, whatever it is.
bool NamesExistingEntry(std::string_view dos_path);

}  // namespace kwb
