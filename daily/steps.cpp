#include "daily/steps.h"

namespace daily {
namespace {

// kwb's keys for its complete report: a key for the banner and one for the credits, Enter
// for the station's own log, the grids menu and its report, a key after it, and the exit.
constexpr std::string_view kCompleteReportKeys = "  \n2\n7\n 7\n";

}  // namespace

int AgeLimitAt(std::optional<int> hour, const Config& config) {
  if (hour && *hour < config.night_until)
    return config.age_limit_night;
  return config.age_limit_day;
}

std::vector<Step> NightSteps(const Night& night) {
  auto step = [&](std::string name, std::vector<std::string> args,
                  const std::filesystem::path& directory) {
    Step made{name, night.programs / name, std::move(args), directory, {}};
    return made;
  };
  const std::string reports = night.reports.string();
  std::vector<Step> steps = {
      step("kqtr", {reports + "/kqtr.txt"}, night.msys),
      step("conhist", {reports + "/conhist.txt"}, night.msys),
      step("kwb", {}, night.reports),
      // Without files, gridmap draws the two histories and the kwb.dat beside it.
      step("gridmap", {"-o", reports + "/grids.html"}, night.reports),
      step("q7files", {}, night.pas),
      step("q7ftool", {std::to_string(night.age_limit)}, night.msys),
      step("bullist", {}, night.msys),
  };
  steps[2].input = kCompleteReportKeys;
  if (night.has_message_list)
    steps.push_back(step("msgsplit", {}, night.msys));
  if (night.has_call_list)
    steps.push_back(step("zaptwins", {"calls.srt"}, night.msys));
  return steps;
}

}  // namespace daily
