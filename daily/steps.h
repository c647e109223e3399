// The steps of a night, in the order the batch runs them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "daily/config.h"

namespace daily {

struct Step {
  std::string name;  // the program's name, as the run log and last-run show it
  std::filesystem::path program;
  std::vector<std::string> args;
  std::filesystem::path directory;
  std::string input;  // the keys of a program that asks; empty: none
};

// What the night's steps depend on, as found on the station before the first one runs.
struct Night {
  std::filesystem::path programs;  // where the suite's programs lie
  std::filesystem::path msys;      // \msys
  std::filesystem::path pas;       // \msys\pas, where the extractor's control file lies
  std::filesystem::path reports;   // the night's dated folder
  bool has_message_list = false;   // \msys\msglist.dat
  bool has_call_list = false;      // \msys\calls.srt
  int age_limit = 30;              // q7ftool's, for the hour of the run
};

// q7ftool's age limit for a run at `hour` (none when the hour could not be told: the
// day's limit).
int AgeLimitAt(std::optional<int> hour, const Config& config);

std::vector<Step> NightSteps(const Night& night);

}  // namespace daily
