// What one check found: its state, the text of its status line and its performance data.
#pragma once

#include <string>

#include "check/thresholds.h"

namespace check {

struct Result {
  State state = State::kUnknown;
  std::string text;
  std::string perf;  // "label=value[unit];warn;crit;min" items, blank-separated; may be empty
};

// A clock on the BBS's PC and one on the host that runs the check may differ by a little:
// a stamp up to this many seconds ahead of now counts as written now.
constexpr long long kClockSlack = 60;

}  // namespace check
