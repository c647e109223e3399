/*
 * Formats the date of a header line and cuts the bracketed field out of an end line.
 */
#include "z3k/line_fields.h"

#include <cstdio>

namespace z3k {

std::string DateText(const platform::LocalTime& time) {
  char text[16];
  // The remainders keep each field to two digits: a year of 1994 prints as 94.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", time.month % 100, time.day % 100,
                time.year % 100);
  return text;
}

std::string_view BracketedField(std::string_view end_line) {
  size_t open = end_line.find('<');
  if (open == std::string_view::npos)
    return {};
  size_t close = end_line.find('>', open + 1);
  return end_line.substr(
      open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
}

}  // namespace z3k
