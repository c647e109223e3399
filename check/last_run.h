// The record of the nightly batch's last run ("last-run"): when it started and finished,
// and each step that ran with its exit code and seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace check {

struct StepRun {
  std::string name;
  int exit_code = 0;
  std::int64_t seconds = 0;
};

struct LastRun {
  std::int64_t started = 0;  // instants, seconds since 1970-01-01 UTC
  std::int64_t finished = 0;
  std::vector<StepRun> steps;
};

// The run that the lines tell of; empty, with `error` saying what is wrong, when they are
// no record of a run.
std::optional<LastRun> ParseLastRun(const std::vector<std::string>& lines, std::string& error);

}  // namespace check
