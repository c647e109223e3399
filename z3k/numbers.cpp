/*
 * Converts between integers and text and divides with rounding; a failed read is returned, not
 * thrown.
 */
#include "z3k/numbers.h"

namespace z3k {

std::string ThreeDigits(std::int64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 3)
    digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

std::uint64_t RoundedQuotient(std::uint64_t a, std::uint64_t b) {
  // Doubling keeps the added half of b whole: 7 / 2 gives (14 + 2) / 4 = 4. b must not be zero.
  return (2 * a + b) / (2 * b);
}

WholeNumber ReadWholeNumber(std::string_view text, std::int64_t limit) {
  WholeNumber number;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  size_t first_digit = i;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      break;
    }
    value = value * base + digit;
    // Testing after each digit bounds value before the next multiplication. "300" with limit 255
    // stops at index 2; "-300" fails too, at 3.
    if (value > limit) {
      number.stop = i;
      return number;
    }
  }
  number.stop = i;
  // A lone "-" or "$" has no digits and fails; "12x" fails with stop 2.
  if (i == first_digit || i != text.size())
    return number;
  number.ok = true;
  number.value = negative ? -value : value;
  return number;
}

}  // namespace z3k
