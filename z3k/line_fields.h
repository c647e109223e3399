// The header and end lines of an encoded text and of its pieces: how they begin, the date
// of a header line, the bracketed count or sum of an end line, and the test of a line's
// start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace z3k {

// How the lines that frame an encoded text and each of its pieces begin.
inline constexpr std::string_view kTextHeaderStart = "(VORBANIX - [";
inline constexpr std::string_view kTextEndStart = "(VORBANIX - END";
inline constexpr std::string_view kPieceHeaderStart = "(Z3KSPLIT - [";
inline constexpr std::string_view kPieceEndStart = "(Z3KSPLIT - END [";
// Pieces are numbered with three digits, in their names' extensions too.
inline constexpr std::int64_t kMaxPieces = 999;

// mm/dd/yy.
std::string DateText(const platform::LocalTime& time);

// The text between the first "<" of an end line and the next ">" (to the line's end when
// no ">" follows); empty when the line has no "<". End lines carry their count or sum so.
std::string_view BracketedField(std::string_view end_line);

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace z3k
