// Log lines for kwb's tests, laid out as MSYS writes them: the keyword in column 26, the
// station after it, then the message number and the message type as the ninth word.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kwb::testing_log {

// A line stamped `month` `day` at `hour`:`minute`; `event` begins at column 26.
inline std::string LogLine(std::string_view month, int day, int hour, std::string_view event,
                           int minute = 15) {
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "Sun %.3s %2d %02d:%02d:07 2026 ", std::string(month).c_str(),
                day, hour, minute);
  return std::string(stamp) + std::string(event);
}

// A message event: keyword, station, message number and type (e.g. "B$", "T", "P").
inline std::string Message(std::string_view keyword, std::string_view call, std::string_view type,
                           std::string_view tail = "") {
  std::string text =
      std::string(keyword) + " " + std::string(call) + " 4711 " + std::string(type) + " QTC@USA";
  if (!tail.empty())
    text += " " + std::string(tail);
  return text;
}

}  // namespace kwb::testing_log
