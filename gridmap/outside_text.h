// Text taken from a file (a call sign, a file name, a kwb title) for output that must be
// UTF-8: the page, the CSV and the JSON.
#pragma once

#include <string>
#include <string_view>

namespace gridmap {

// The text as UTF-8: as it is when it is well-formed UTF-8, otherwise the code-page-437
// characters of its bytes (the DOS text it is). Control characters are left as they are.
std::string Utf8Of(std::string_view outside);

}  // namespace gridmap
