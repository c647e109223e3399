/*
 * Builds the text of the last-run record, clears dated folders and run logs by age, and picks the
 * folder that the latest link should name. The calendar functions decide both what counts as a
 * dated name and when it is past keeping, so an entry whose name DayOfName refuses is neither
 * removed nor picked. No state is held between calls; the two directory functions list the folder
 * afresh.
 */
#include "daily/reports.h"

#include "daily/calendar.h"
#include "platform/dir_tree.h"

namespace daily {
namespace {

constexpr std::string_view kLogSuffix = ".log";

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
    if (entry.kind != platform::EntryKind::kFile || !entry.name.ends_with(kLogSuffix))
      continue;
    // The view borrows entry.name, and the suffix test above keeps the subtraction from wrapping:
    // "2027-03-10.log" leaves "2027-03-10".
    const std::string_view dated = entry.name;
    auto day = DayOfName(dated.substr(0, dated.size() - kLogSuffix.size()));
    if (day && PastKeeping(*day, today, keep_days))
      platform::RemoveTree(logs, entry.name);
  }
}

std::string NewestDatedFolder(const std::filesystem::path& reports, const std::string& today_name) {
  // Starting from today's name gives an answer for an empty directory too; a folder with a later
  // date still wins over it.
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
