/*
 * Keeps text that is valid UTF-8 and converts any other from code page 437.
 */
#include "gridmap/outside_text.h"

#include "platform/cp437.h"

namespace gridmap {

std::string Utf8Of(std::string_view outside) {
  return platform::IsValidUtf8(outside) ? std::string(outside) : platform::Cp437ToUtf8(outside);
}

}  // namespace gridmap
