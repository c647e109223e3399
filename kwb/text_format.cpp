#include "kwb/text_format.h"

#include <algorithm>
#include <bit>

#include "platform/log_blocks.h"

namespace kwb {
namespace {

constexpr char kCaseBit = 0x20;
// Starts looked at in one step: the byte masks of the platform take 16 to 32 bytes.
constexpr size_t kFewestStarts = 16;
constexpr size_t kMostStarts = 32;

// Bit i set where p[i] is `byte`, or its small letter when `case_bit` is set, for the
// `count` (16 to 32) bytes at p.
std::uint32_t EitherCase(const char* p, size_t count, char byte, char case_bit) {
  std::uint32_t mask = platform::ByteMask16To32(p, count, byte);
  if (case_bit != 0)
    mask |= platform::ByteMask16To32(p, count, static_cast<char>(byte | case_bit));
  return mask;
}

}  // namespace

std::string RightAligned(std::int64_t value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() >= width)
    return digits;
  return std::string(width - digits.size(), ' ') + digits;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool FirstOccursAt(std::string_view line, std::string_view text, size_t column) {
  // Column 0 has to be refused here: 0 - 1 would wrap to npos, which find returns for a missing
  // text.
  return !text.empty() && column >= 1 && line.find(text) == column - 1;
}

CapitalsSearch::CapitalsSearch(std::string_view capitals) : text_(capitals) {
  for (char c : text_) {
    findable_ = findable_ && !(c >= 'a' && c <= 'z');
    const char bit = c >= 'A' && c <= 'Z' ? kCaseBit : '\0';
    case_bit_.push_back(bit);
    folded_.push_back(static_cast<char>(c | bit));
  }
}

bool CapitalsSearch::FoundIn(std::string_view line) const {
  const size_t length = text_.size();
  if (length == 0)
    return true;
  if (!findable_ || line.size() < length)
    return false;
  const size_t starts = line.size() - length + 1;
  // Most lines hold the first and the last byte of the text at no distance that fits:
  // those bytes are looked for at up to 32 starts at once, and only where both stand is
  // the text compared. A line with fewer starts than one look takes is compared at each.
  if (starts < kFewestStarts) {
    for (size_t at = 0; at < starts; ++at) {
      if (MatchesAt(line, at))
        return true;
    }
    return false;
  }
  for (size_t at = 0; at < starts; at += kMostStarts) {
    // The last look ends at the last start, taking some starts a second time.
    at = std::min(at, starts - kFewestStarts);
    const size_t count = std::min(kMostStarts, starts - at);
    for (std::uint32_t found = CandidatesAt(line, at, count); found != 0; found &= found - 1) {
      if (MatchesAt(line, at + static_cast<size_t>(std::countr_zero(found))))
        return true;
    }
  }
  return false;
}

std::uint32_t CapitalsSearch::CandidatesAt(std::string_view line, size_t at, size_t count) const {
  const size_t last = text_.size() - 1;
  return EitherCase(line.data() + at, count, text_.front(), case_bit_.front()) &
         EitherCase(line.data() + at + last, count, text_.back(), case_bit_.back());
}

bool CapitalsSearch::MatchesAt(std::string_view line, size_t at) const {
  for (size_t i = 0; i < text_.size(); ++i) {
    if (static_cast<char>(line[at + i] | case_bit_[i]) != folded_[i])
      return false;
  }
  return true;
}

// The result is a view into the line and must not outlive its bytes.
std::string_view Columns(std::string_view line, size_t first_column, size_t width) {
  if (first_column == 0 || first_column > line.size())
    return {};
  return line.substr(first_column - 1, width);
}

}  // namespace kwb
