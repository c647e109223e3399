// The whole run of the extractor: credits, control file, the walk over the message
// backups, and a copy of each message that a selection line matches in full.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace q7files {

inline constexpr std::string_view kBackupDir = "\\msys\\mail.bak";
inline constexpr std::string_view kBackupPrefix = "\\MSYS\\MAIL.BAK\\";
// What the progress line shows before "cd" and the directory's path.
inline constexpr std::string_view kProgressLead = "********************************************** ";

// The exit code of a run that ended because a numbered copy found no free number.
inline constexpr int kNumbersUsedUpExit = 1;

// The six lines of the credits notice.
extern const std::vector<std::string_view> kCredits;

// The program's main block; returns the exit code (0) or ends with a run-time error.
int ExtractRun();

// The program takes no parameters; any given are ignored.
int Run(const std::vector<std::string>& args);

}  // namespace q7files
