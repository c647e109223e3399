// The header line of a BBS message file (its second line): blank-separated words and the
// three fixed-width fields To, From and At, then the title.
#pragma once

#include <string>
#include <string_view>

namespace common {

struct MessageHeader {
  std::string type;   // 2 characters: type letter and status ("B$", "P ")
  std::string to;     // the non-blank characters of the 6-column To field
  std::string from;   // the 6 columns of the From field as they stand
  std::string at;     // the 6 columns of the At field as they stand
  std::string title;  // the rest of the line, cut at 43 characters
};

MessageHeader ParseHeaderLine(std::string_view line);

}  // namespace common
