// The closing console line of the message programs.
#pragma once

#include <string_view>

namespace common {

constexpr std::string_view kSignOff = "73.... de QK0QVX.  As MSYS develops, so do it's utilities!";

// Prints the sign-off line straight to the screen.
void PrintSignOff();

}  // namespace common
