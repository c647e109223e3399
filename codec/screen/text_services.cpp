/*
 * Formats dates and hands upper-casing on to the platform's code page 437 functions.
 */
#include "codec/screen/text_services.h"

#include <cstdio>

#include "platform/cp437.h"

namespace z3k::screen {

std::string FormatDate(const platform::LocalTime& time) {
  char text[16];
  // For non-negative fields, % 100 leaves at most two digits (2026 gives 26), so the text fits.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", time.month % 100, time.day % 100,
                time.year % 100);
  return text;
}

std::string TodayText() {
  return FormatDate(platform::Now());
}

std::string UpperCase(std::string_view text) {
  return platform::Cp437UpperCase(text);
}

unsigned char UpperChar(unsigned char ch) {
  return platform::Cp437UpperChar(ch);
}

}  // namespace z3k::screen
