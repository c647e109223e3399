// The fields of the header and end lines of an encoded text: the date of a header line,
// the bracketed count or sum of an end line, and the test of a line's start.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace z3k {

// mm/dd/yy.
std::string DateText(const platform::LocalTime& time);

// The text between the first "<" of an end line and the next ">" (to the line's end when
// no ">" follows); empty when the line has no "<". End lines carry their count or sum so.
std::string_view BracketedField(std::string_view end_line);

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace z3k
