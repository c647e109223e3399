// The environment that this process and the programs it starts see.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of an environment variable; nothing when it is not set or empty.
std::optional<std::string> EnvironmentValue(std::string_view name);

// Sets an environment variable for this process and every program it starts from now on.
void SetEnvironmentValue(std::string_view name, std::string_view value);

}  // namespace platform
