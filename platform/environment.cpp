#include "platform/environment.h"

#include <stdlib.h>

namespace platform {

std::optional<std::string> EnvironmentValue(std::string_view name) {
  const char* value = ::getenv(std::string(name).c_str());
  if (!value || !*value)
    return std::nullopt;
  return std::string(value);
}

void SetEnvironmentValue(std::string_view name, std::string_view value) {
  ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

}  // namespace platform
