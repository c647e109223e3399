// The check of the nightly batch's record of its last run.
#pragma once

#include <cstdint>

#include "check/options.h"
#include "check/result.h"

namespace check {

Result CheckBatch(const Settings& settings, std::int64_t now);

}  // namespace check
