// The credits notice that the message programs show as they start, and the pause that
// leaves it on the screen long enough to be read.
#pragma once

#include <span>
#include <string_view>

namespace common {

// Prints the program's credits lines to the screen, one line each.
void PrintCredits(std::span<const std::string_view> lines);

// The pause after the credits: a second when they went to a terminal, none when they went
// elsewhere (no terminal, standard output sent to a file).
void PauseAfterCredits();

// The credits and their pause, for a program that does nothing in between.
void ShowCredits(std::span<const std::string_view> lines);

}  // namespace common
