#include "common/credits.h"

#include "platform/console.h"

namespace common {
namespace {

constexpr int kCreditsPauseMs = 1000;

}  // namespace

void PrintCredits(std::span<const std::string_view> lines) {
  for (std::string_view line : lines) platform::Screen().Line(line);
}

// The credits go to the terminal when there is one, whatever standard output is: the
// pause is for whoever reads them there.
void PauseAfterCredits() {
  platform::PauseWatching(platform::Screen(), kCreditsPauseMs);
}

// An empty span prints nothing, but the pause still runs.
void ShowCredits(std::span<const std::string_view> lines) {
  PrintCredits(lines);
  PauseAfterCredits();
}

}  // namespace common
