// The numbers of z3k's texts: piece numbers, rounded quotients, and whole numbers read as
// the DOS run time reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace z3k {

// A piece number with at least three digits: 1 -> "001".
std::string ThreeDigits(std::int64_t number);

// a / b rounded to the nearest whole number, halves upward.
std::uint64_t RoundedQuotient(std::uint64_t a, std::uint64_t b);

// A whole number read as the DOS run time reads one: leading blanks skipped, an optional
// sign, decimal digits or "$" and hexadecimal digits, nothing after them. `stop` is the
// index of the character where reading failed.
struct WholeNumber {
  bool ok = false;
  std::int64_t value = 0;
  size_t stop = 0;
};
WholeNumber ReadWholeNumber(std::string_view text, std::int64_t limit);

}  // namespace z3k
