// The numbers of the history files as the programs read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The value of a number token of a history file: an optional sign and decimal digits that
// fit 32 bits; nothing for any other token (which the readers report as error 106).
std::optional<std::int32_t> ParseHistoryNumber(std::string_view token);

}  // namespace platform
