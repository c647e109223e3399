// Whole numbers as the programs read them from history files and command lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The value of a whole number: an optional sign and decimal digits that fit 32 bits;
// nothing for any other text (which the history readers report as error 106).
std::optional<std::int32_t> ParseWholeNumber(std::string_view token);

}  // namespace platform
