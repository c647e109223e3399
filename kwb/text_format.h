// Small text helpers for kwb's screens and reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwb {

// The decimal digits of `value`, padded on the left with blanks to `width` characters;
// a number with more digits is written whole.
std::string RightAligned(std::int64_t value, size_t width);

// The text with the small letters a to z turned into capitals; other bytes stay as they
// are, so that the line bytes of the log keep their meaning.
std::string UpperCase(std::string_view text);

// True when `text` is not empty and its first occurrence in `line` begins at the 1-based
// `column`. An empty text never stands anywhere.
bool FirstOccursAt(std::string_view line, std::string_view text, size_t column);

// Columns `first_column` .. `first_column + width - 1` of a line, as far as it reaches.
std::string_view Columns(std::string_view line, size_t first_column, size_t width);

}  // namespace kwb
