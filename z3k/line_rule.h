// The line rule of an encoded text, used to repair what a mail hop did to it and to
// name what it could not repair. Every body line holds 71 characters except the last,
// whose length follows from the count. A hop that strips trailing blanks leaves lines
// shorter than 71 that end in a character other than a blank (or are empty); such a
// line is taken to have lost blanks at its end. The blanks are put back only when the
// count, or a piece's sum, says exactly how many went: the shortfall of the short lines
// must add up to what the count misses, the last line taking what is left within its
// room. A line that the rule cannot explain (too long, short but ending in a blank), or
// any line that ends in a blank (the proof that the hop kept the blanks of this text),
// makes the text damaged rather than repaired: a character lost inside a line would
// otherwise pass for a stripped blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace z3k {

constexpr size_t kBodyLineWidth = 71;

// How a run of body lines is to be written: each line shorter than 71 before the last
// gets blanks up to 71, the last line (`last_line`, a number in its file) `last_blanks`.
struct BlankRepair {
  bool restore = false;
  std::uint64_t last_line = 0;  // 0 when the run does not hold the text's last line
  size_t last_blanks = 0;
  std::uint64_t lines_restored = 0;
};

class LineRuleCheck {
 public:
  // `line_cost` is what a whole line weighs in the count being checked: 73 in an encoded
  // text's count (71 characters and a line end), 71 in a piece's sum.
  explicit LineRuleCheck(std::int64_t line_cost) : line_cost_(line_cost) {}

  // Takes the next body line, `number` in its file. Until the next one comes or the run
  // ends, it may be the text's last line.
  void Add(std::string_view line, std::uint64_t number);
  // The run ends at the text's end line: the line taken last is the text's last line.
  void EndAtEndLine() { EndRun(true); }
  // The run ends without the text's end line (a piece before the last).
  void EndWithoutEndLine() { EndRun(false); }

  // Whether the lines read, `missing` count units short of what the count says (negative
  // when there are more), can be repaired, and how. One blank missing in all is what one
  // character lost inside a line looks like too: it is put back only when the hop is
  // known to strip blanks (`hop_strips`: other pieces of the same text lost more).
  BlankRepair Plan(std::int64_t missing, bool hop_strips = false) const;
  // Where the damage lies, for a run that cannot be repaired: one sentence for each place
  // (at most a few), lines named as in "line 57 of \"BIG.003\"".
  std::vector<std::string> Describe(std::int64_t missing, std::string_view file) const;

  // The first body line that is empty; 0 when none is.
  std::uint64_t first_empty() const { return first_empty_; }
  // The body lines seen: the first and the last number.
  std::uint64_t first_line() const { return first_line_; }
  std::uint64_t last_seen() const { return last_seen_; }

 private:
  struct Place {
    std::uint64_t number;
    size_t length;
  };
  static constexpr size_t kPlacesKept = 5;

  void TakeAsInner(std::string_view line, std::uint64_t number);
  void EndRun(bool at_end_line);
  static void Keep(std::vector<Place>& places, std::uint64_t& count, Place place);

  std::int64_t line_cost_;
  bool holding_ = false;  // a line is held back until it is known not to be the last
  std::string held_;
  std::uint64_t held_number_ = 0;
  std::string previous_;  // the inner line before the held one, to find repeats
  bool has_previous_ = false;

  std::uint64_t first_line_ = 0;
  std::uint64_t last_seen_ = 0;
  std::int64_t shortfall_ = 0;  // of the short inner lines, to 71
  std::vector<Place> short_lines_;
  std::uint64_t short_count_ = 0;
  std::vector<Place> broken_lines_;  // too long, or short and ending in a blank
  std::uint64_t broken_count_ = 0;
  std::vector<Place> repeats_;  // lines equal to the line before them
  std::uint64_t repeat_count_ = 0;
  bool kept_blanks_ = false;  // a line ends in a blank: this text was not stripped
  std::uint64_t first_empty_ = 0;

  bool has_last_ = false;
  size_t last_length_ = 0;
  bool last_ends_in_blank_ = false;
};

// True when `line` begins with "/EX" in any case: a BBS that reads it as the end of a
// message would cut the message there.
bool LooksLikeMessageEnd(std::string_view line);
// The warning for such a line, line `line` of piece `number` of the pieces `base`.NNN.
std::string MessageEndWarning(std::string_view base, std::int64_t number, std::int64_t line);

}  // namespace z3k
