/*
 * Pads numbers, capitalises ASCII letters and tests or cuts text by 1-based columns, leaving its
 * inputs unchanged.
 */
#include "kwb/text_format.h"

namespace kwb {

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

// The result is a view into the line and must not outlive its bytes.
std::string_view Columns(std::string_view line, size_t first_column, size_t width) {
  if (first_column == 0 || first_column > line.size())
    return {};
  return line.substr(first_column - 1, width);
}

}  // namespace kwb
