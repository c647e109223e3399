// The batch's own files in the reports directory: the dated folders, the "latest" link,
// the run logs in "log" and the record of the last run. Nothing else there is touched.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace daily {

constexpr std::string_view kLogFolder = "log";
constexpr std::string_view kLatestLink = "latest";
constexpr std::string_view kLastRunFile = "last-run";

// How a step ended, for the record of the run.
struct StepEnd {
  std::string name;
  int exit_code;
  long long seconds;
};

// The text of last-run: "started", "finished", then a line per step that ran.
std::string LastRunText(const std::string& started, const std::string& finished,
                        const std::vector<StepEnd>& steps);

// Removes the dated folders of `reports` and the run logs of its log folder that are past
// keeping on `today`; links and every other name stay.
void RemoveOldReports(const std::filesystem::path& reports, std::chrono::sys_days today,
                      int keep_days);

// The newest dated folder in `reports`, at least `today_name`, for the "latest" link.
std::string NewestDatedFolder(const std::filesystem::path& reports, const std::string& today_name);

}  // namespace daily
