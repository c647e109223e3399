#include "daily/reports.h"

#include "daily/calendar.h"
#include "platform/dir_tree.h"

namespace daily {
namespace {

constexpr std::string_view kLogSuffix = ".log";

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string LastRunText(const std::string& started, const std::string& finished,
                        const std::vector<StepEnd>& steps) {
  std::string text = "started " + started + "\nfinished " + finished + "\n";
  for (const StepEnd& step : steps)
    text += step.name + " " + std::to_string(step.exit_code) + " " + std::to_string(step.seconds) +
            "\n";
  return text;
}

void RemoveOldReports(const std::filesystem::path& reports, std::chrono::sys_days today,
                      int keep_days) {
  for (const platform::TreeEntry& entry : platform::EntriesOf(reports)) {
    auto day = DayOfName(entry.name);
    if (entry.kind == platform::EntryKind::kDirectory && day && PastKeeping(*day, today, keep_days))
      platform::RemoveTree(reports, entry.name);
  }
  const std::filesystem::path logs = reports / std::string(kLogFolder);
  for (const platform::TreeEntry& entry : platform::EntriesOf(logs)) {
    if (entry.kind != platform::EntryKind::kFile || !EndsWith(entry.name, kLogSuffix))
      continue;
    auto day = DayOfName(std::string_view(entry.name).substr(0, entry.name.size() - 4));
    if (day && PastKeeping(*day, today, keep_days))
      platform::RemoveTree(logs, entry.name);
  }
}

std::string NewestDatedFolder(const std::filesystem::path& reports, const std::string& today_name) {
  std::string newest = today_name;
  for (const platform::TreeEntry& entry : platform::EntriesOf(reports)) {
    // Dated names sort as their dates do.
    if (entry.kind == platform::EntryKind::kDirectory && DayOfName(entry.name) &&
        entry.name > newest)
      newest = entry.name;
  }
  return newest;
}

}  // namespace daily
