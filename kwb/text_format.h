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

// A text of capitals looked for in the capital form of lines (UpperCase) without making
// that form: a byte of the line matches a capital letter of the text in either case, and
// any other byte of the text only as it stands. Made once for a search, since every line
// of the log is looked at.
class CapitalsSearch {
 public:
  explicit CapitalsSearch(std::string_view capitals);

  // True when UpperCase(line) holds the text; an empty text stands in every line.
  bool FoundIn(std::string_view line) const;

 private:
  // Bit i set where the text may begin at `at + i` (its first and last bytes match), for
  // the `count` (16 to 32) starts from `at`.
  std::uint32_t CandidatesAt(std::string_view line, size_t at, size_t count) const;
  bool MatchesAt(std::string_view line, size_t at) const;

  std::string text_;
  // Per byte of the text: 0x20 where it is a capital, which a small letter differs from
  // in that bit alone, else 0; and the byte with that bit set.
  std::string case_bit_;
  std::string folded_;
  // A small letter never stands in a capital form.
  bool findable_ = true;
};

// Columns `first_column` .. `first_column + width - 1` of a line, as far as it reaches.
std::string_view Columns(std::string_view line, size_t first_column, size_t width);

}  // namespace kwb
