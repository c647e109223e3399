// Reading the message files that the BBS keeps, one file per message: line 1 is passed
// over, line 2 is the header line, and forwarding lines ("R:") may follow line 3.
#pragma once

#include <string>
#include <string_view>

#include "platform/open_directory.h"
#include "platform/text_reader.h"

namespace common {

// Lines of a message file are read at most this wide; the rest of a longer line is skipped.
constexpr size_t kMessageLineWidth = platform::kTextLineWidth;

// Opens the message file `name`, exactly as it stands in `dir`, in `reader` (which keeps
// its buffer from file to file); a file that cannot be opened ends the program with the
// run-time error report.
void OpenMessageFileIn(platform::TextReader& reader, const platform::OpenDirectory& dir,
                       std::string_view name);

// The next line of a message file, at most 255 characters; empty past the end.
std::string ReadMessageLine(platform::TextReader& reader);
// The same into `line`, whose room is reused.
void ReadMessageLine(platform::TextReader& reader, std::string& line);

// Passes over line 1 and returns line 2, the header line, as read. Call right after
// opening the file.
std::string ReadHeaderLine(platform::TextReader& reader);

// True for a forwarding line: "R:" in columns 1-2.
bool IsForwardingLine(std::string_view line);

}  // namespace common
