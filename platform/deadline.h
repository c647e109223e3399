// A run that must answer within a time: when the time is up, a last line is written to
// standard output and the program ends at once with a given exit code, whatever call it
// is waiting in (a file on a hung mount, a pipe with no writer).
#pragma once

#include <string_view>

namespace platform {

// After `seconds` (0: never) the program writes `last_words` and a line end to standard
// output and ends with `exit_code`. A second call replaces the first.
void EndRunAfter(unsigned seconds, std::string_view last_words, int exit_code);

// The run has its answer: the time limit is off.
void CancelEndRun();

}  // namespace platform
