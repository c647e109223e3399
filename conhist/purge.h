// The erasures that the third command-line word asks for after "Purge".
#pragma once

#include <string_view>

#include "conhist/history.h"

namespace conhist {

enum class PurgeWord { kNone, kUser, kWeek, kHour, kChart };

// "User", "Week", "Hour" or "Chart", spelt exactly; any other word erases nothing.
PurgeWord ParsePurgeWord(std::string_view word);

// Prints the purge messages on the console and erases what the word names.
void Purge(PurgeWord word, ConnectHistory& history);

}  // namespace conhist
