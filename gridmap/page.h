// The heat-map page: one self-contained XHTML file with an inline SVG for every grid, no
// script and nothing fetched, that prints and fits a wide screen as well as a phone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gridmap/station_map.h"

namespace gridmap {

// Text from a file, made safe as XML character data or attribute value: markup
// characters escaped, bytes that are not UTF-8 taken as code page 437 (the DOS text
// they are), control characters shown as the replacement character.
std::string XmlText(std::string_view outside);

// The whole page; `made_at` is the local time it was made, as the page shows it.
std::string Page(const Drawing& drawing, std::string_view made_at);

}  // namespace gridmap
