// qvx-check: one check of the station for a monitoring system or a cron line, answered
// with one status line and the exit code that monitoring systems read (0 OK, 1 WARNING,
// 2 CRITICAL, 3 UNKNOWN). It reads the station's files and writes none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace check {

extern const std::string_view kUsage;

int Run(const std::vector<std::string>& args);

}  // namespace check
