/*
 * Builds a 32-bit value digit by digit in 64 bits, giving up at the first wrong character or
 * excessive size.
 */
#include "platform/whole_number.h"

#include <limits>

namespace platform {

std::optional<std::int32_t> ParseWholeNumber(std::string_view token) {
  size_t i = 0;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    i = 1;
  }
  if (i == token.size())
    return std::nullopt;
  // One above the largest positive value, so that "-2147483648" gets through the loop; the same
  // digits without a minus fail the last test.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9')
      return std::nullopt;
    value = value * 10 + (token[i] - '0');
    if (value > kLimit)
      return std::nullopt;
  }
  if (negative)
    value = -value;
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace platform
