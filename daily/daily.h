// qvx-daily: the station's nightly batch. Runs the suite's programs over the station one
// after the other, each with its console output caught in the day's run log, keeps the
// night's reports in a dated folder, and says nothing unless a step fails.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace daily {

constexpr int kStepFailedExit = 1;
constexpr int kBadSettingsExit = 2;
constexpr std::string_view kDefaultConfig = "/etc/qvx-station-utils/daily.conf";

int Run(const std::vector<std::string>& args);

}  // namespace daily
