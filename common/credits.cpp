/*
 * Writes credits to the platform's screen in the order given, with printing and pausing callable
 * separately or together.
 */
#include "common/credits.h"

#include "platform/console.h"

namespace common {
namespace {

constexpr int kCreditsPauseMs = 1000;

}  // namespace

void PrintCredits(std::span<const std::string_view> lines) {
  for (std::string_view line : lines) platform::Screen().Line(line);
}

void PauseAfterCredits() {
  platform::Pause(kCreditsPauseMs);
}

// An empty span prints nothing, but the pause still runs.
void ShowCredits(std::span<const std::string_view> lines) {
  PrintCredits(lines);
  PauseAfterCredits();
}

}  // namespace common
