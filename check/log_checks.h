// The checks that read the BBS log from its end: the age of its last line, the time since
// the last forward to a partner, and the connects of a recent window.
#pragma once

#include <cstdint>

#include "check/options.h"
#include "check/result.h"

namespace check {

Result CheckLogAge(const Settings& settings, std::int64_t now);
Result CheckForward(const Settings& settings, std::int64_t now);
Result CheckConnects(const Settings& settings, std::int64_t now);

}  // namespace check
