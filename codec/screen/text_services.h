// Small services the menu takes from its screen kit: today's date as the encoded texts
// carry it, and upper-casing in code page 437.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace z3k::screen {

// A date as mm/dd/yy ("03/10/26").
std::string FormatDate(const platform::LocalTime& time);
// Today's date as mm/dd/yy, from the system clock.
std::string TodayText();

// a to z and the accented small letters of code page 437 to their capitals.
std::string UpperCase(std::string_view text);
unsigned char UpperChar(unsigned char ch);

}  // namespace z3k::screen
