/*
 * Judges a run of body lines against the count that should cover them, then either plans how to
 * put stripped blanks back or words where the damage lies. Add takes the lines in file order and
 * sorts each one only when its successor arrives, because the final line follows other rules. One
 * of the two run-ending calls must come before Plan or Describe, or the held line is left out of
 * the tallies. Plan and Describe only read those tallies and take the same signed difference,
 * positive when characters are missing. The functions at the end deal with lines that start with
 * "/EX".
 */
#include "z3k/line_rule.h"

#include <cstdlib>

#include "z3k/numbers.h"

namespace z3k {
namespace {

std::string LineName(std::uint64_t number, std::string_view file) {
  return "line " + std::to_string(number) + " of \"" + std::string(file) + "\"";
}

std::string Lines(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines");
}

}  // namespace

void LineRuleCheck::Keep(std::vector<Place>& places, std::uint64_t& count, Place place) {
  // Only the first five places are stored while the count goes on, so Describe can say how many
  // more there were.
  if (places.size() < kPlacesKept)
    places.push_back(place);
  ++count;
}

void LineRuleCheck::Add(std::string_view line, std::uint64_t number) {
  if (first_line_ == 0)
    first_line_ = number;
  last_seen_ = number;
  // A successor proves that the held line was not the last, so it can now be judged as an inner
  // line.
  if (holding_)
    TakeAsInner(held_, held_number_);
  held_.assign(line);
  held_number_ = number;
  holding_ = true;
}

void LineRuleCheck::TakeAsInner(std::string_view line, std::uint64_t number) {
  const bool ends_in_blank = !line.empty() && line.back() == ' ';
  if (ends_in_blank)
    kept_blanks_ = true;
  if (line.empty() && first_empty_ == 0)
    first_empty_ = number;
  // A 71-character line ending in a blank lands in neither list; a short one ending in a blank
  // cannot have been stripped, so it counts as broken.
  if (line.size() > kBodyLineWidth || (line.size() < kBodyLineWidth && ends_in_blank)) {
    Keep(broken_lines_, broken_count_, {number, line.size()});
  } else if (line.size() < kBodyLineWidth) {
    shortfall_ += static_cast<std::int64_t>(kBodyLineWidth - line.size());
    Keep(short_lines_, short_count_, {number, line.size()});
  }
  // Lines of blanks follow each other in every run of zeros: only other lines that
  // stand twice in a row look like a line doubled on the way.
  if (has_previous_ && line == previous_ && line.find_first_not_of(' ') != std::string_view::npos)
    Keep(repeats_, repeat_count_, {number, line.size()});
  previous_.assign(line);
  has_previous_ = true;
}

void LineRuleCheck::EndRun(bool at_end_line) {
  if (!holding_)
    return;
  holding_ = false;
  if (!at_end_line) {
    TakeAsInner(held_, held_number_);
    return;
  }
  // A last line under 71 characters is normal, so its length is recorded for Plan instead of
  // entering the shortfall.
  has_last_ = true;
  last_length_ = held_.size();
  last_ends_in_blank_ = !held_.empty() && held_.back() == ' ';
  if (last_length_ > kBodyLineWidth)
    Keep(broken_lines_, broken_count_, {held_number_, last_length_});
  if (last_ends_in_blank_)
    kept_blanks_ = true;
  if (held_.empty() && first_empty_ == 0)
    first_empty_ = held_number_;
  if (has_previous_ && held_ == previous_ && held_.find_first_not_of(' ') != std::string::npos)
    Keep(repeats_, repeat_count_, {held_number_, last_length_});
}

BlankRepair LineRuleCheck::Plan(std::int64_t missing, bool hop_strips) const {
  BlankRepair repair;
  if (missing <= 0 || broken_count_ > 0 || kept_blanks_ || (missing == 1 && !hop_strips))
    return repair;
  std::int64_t last_blanks = 0;
  if (has_last_) {
    // With 5 missing and a shortfall of 3, the last line takes 2.
    last_blanks = missing - shortfall_;
    // A last line over 71 would wrap this unsigned subtraction, but it was counted as broken and
    // has already made Plan return.
    const auto room = static_cast<std::int64_t>(kBodyLineWidth - last_length_);
    // The trailer ends a text: a last line that lost blanks lost the two trailer
    // characters of a stream without left-over bits, both blanks, so never one alone.
    if (last_blanks < 0 || last_blanks > room || last_blanks == 1)
      return repair;
    // The last line has to come out with room for at least the two trailer characters.
    if (static_cast<std::int64_t>(last_length_) + last_blanks < 2)
      return repair;
  } else if (missing != shortfall_) {
    return repair;
  }
  repair.restore = true;
  repair.last_line = has_last_ ? last_seen_ : 0;
  repair.last_blanks = static_cast<size_t>(last_blanks);
  repair.lines_restored = short_count_ + (last_blanks > 0 ? 1 : 0);
  return repair;
}

std::vector<std::string> LineRuleCheck::Describe(std::int64_t missing,
                                                 std::string_view file) const {
  std::vector<std::string> said;
  auto name_places = [&](const std::vector<Place>& places, std::uint64_t count) {
    for (const Place& place : places) {
      said.push_back(LineName(place.number, file) + " holds " + std::to_string(place.length) +
                     " characters, not " + std::to_string(kBodyLineWidth));
    }
    if (missing == 1 && count == 1 && places.front().length + 1 == kBodyLineWidth)
      said.back() += ": a blank lost at its end, or a character lost inside it";
    if (count > places.size())
      said.push_back("and " + std::to_string(count - places.size()) + " more " +
                     (count - places.size() == 1 ? "line" : "lines") + " of another length");
  };
  name_places(broken_lines_, broken_count_);
  // At a cost of 73, a difference of -146 is two whole lines too many, so up to two repeats are
  // named as the likely doubles; three repeats would not fit that number and are passed over.
  const std::uint64_t whole_lines = static_cast<std::uint64_t>(std::llabs(missing) / line_cost_);
  const bool whole = missing != 0 && missing % line_cost_ == 0;
  if (whole && missing < 0 && repeat_count_ > 0 && repeat_count_ <= whole_lines) {
    for (const Place& place : repeats_)
      said.push_back(LineName(place.number, file) + " repeats line " +
                     std::to_string(place.number - 1));
  }
  if (said.empty() && short_count_ > 0 && !(whole && shortfall_ == 0))
    name_places(short_lines_, short_count_);
  if (!said.empty())
    return said;
  const std::string range = " between lines " + std::to_string(first_line_ - 1) + " and " +
                            std::to_string(last_seen_ + 1) + " of \"" + std::string(file) + "\"";
  if (whole) {
    said.push_back(Lines(whole_lines) + (missing > 0 ? " missing" : " too many") + range);
  } else if (missing != 0) {
    const std::uint64_t off = static_cast<std::uint64_t>(std::llabs(missing));
    said.push_back("the lines" + range + " hold " + std::to_string(off) +
                   (off == 1 ? " character" : " characters") + (missing > 0 ? " fewer" : " more") +
                   " than the count says");
  }
  return said;
}

bool LooksLikeMessageEnd(std::string_view line) {
  return line.size() >= 3 && line[0] == '/' && (line[1] == 'E' || line[1] == 'e') &&
         (line[2] == 'X' || line[2] == 'x');
}

std::string MessageEndWarning(std::string_view base, std::int64_t number, std::int64_t line) {
  return "WARNING - line " + std::to_string(line) + " of " + std::string(base) + "." +
         ThreeDigits(number) +
         " begins with \"/EX\": a BBS that takes it for the end of the message cuts the piece "
         "there";
}

}  // namespace z3k
