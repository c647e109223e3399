// The reason a file of the station would not open, as the UNKNOWN line gives it.
#pragma once

#include <string>
#include <string_view>

namespace check {

// "cannot read NAME (the Linux path): REASON", REASON in the system's words for
// `error_number`, with a word on DOS_ROOT when a path from drive C was not found because
// it is not set (the usual slip of a monitoring system's own user).
std::string CannotRead(std::string_view what, std::string_view dos_path, int error_number);

}  // namespace check
