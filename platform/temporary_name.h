// The names of the temporaries that a whole-file write makes beside its target,
// ".<name>.<pid>.tmp", and the test that tells one whose run is gone, shared by the
// replacement of a file and the copies written into a held directory.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// ".<name>.<pid>.tmp" for this run, the ".<name>" cut where a longer one would leave no
// room for the rest within the longest name a directory entry may have: a target whose
// name is long (a section of 250 bytes has a list of 254) can still be written.
std::string TemporaryNameFor(std::string_view name);

// The process id in a temporary's name ".<name>.<pid>.tmp"; 0 when the name is none (or
// its number is too large for a process id: such a file is no temporary of ours).
long PidOfTemporary(std::string_view entry);

// True when `entry` is a temporary of `name` whose run no longer lives.
bool IsLeftOverTemporaryOf(std::string_view entry, std::string_view name);

// True when `entry` is a temporary of any name whose run no longer lives.
bool IsLeftOverTemporary(std::string_view entry);

}  // namespace platform
