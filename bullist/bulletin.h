// How the poster treats a message by its header line: listed as a bulletin, reported as
// private, or passed over in silence.
#pragma once

#include <string_view>

namespace bullist {

enum class HeaderKind {
  kPrivate,   // no "$" anywhere in the line
  kBulletin,  // "B$" or "P$" begins within columns 1-19
  kOther,     // a "$" stands in the line, but not as a bulletin's status mark
};

// True when "B$" or "P$" begins at a column from 1 to 19 of the header line.
bool IsListedBulletin(std::string_view header_line);

HeaderKind KindOfHeader(std::string_view header_line);

}  // namespace bullist
