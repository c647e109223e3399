// The reason a file of the station would not open, as the UNKNOWN line gives it.
#pragma once

#include <string>
#include <string_view>

namespace check {

// "cannot read NAME (the Linux path): REASON", REASON in the system's words for
// `error_number`, with a word on DOS_ROOT when a path from drive C was not found because
// it is not set (the usual slip of a monitoring system's own user).
std::string CannotRead(std::string_view what, std::string_view dos_path, int error_number);

// The reason, before it is opened, why a file of the station is no file to read: a
// directory, or a pipe, a device or a socket (which may keep a reader waiting, and whose
// bytes are no file of the station); empty when it may be opened.
std::string RefusedBeforeOpening(std::string_view what, std::string_view dos_path);

}  // namespace check
