// The command line of qvx-check: one check, its thresholds and its options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/thresholds.h"

namespace check {

enum class CheckKind { kLog, kForward, kConnects, kBatch };

struct Settings {
  CheckKind kind = CheckKind::kLog;
  Thresholds thresholds;
  std::int64_t timeout_seconds = 10;
  std::string log = "\\msys\\msys.log";
  std::vector<std::string> partners;  // --to; none: any station
  std::int64_t window_seconds = 86400;
  std::string file = "\\msys\\reports\\last-run";
};

struct CommandLine {
  Settings settings;
  bool help = false;     // -h or --help anywhere
  bool version = false;  // -V or --version anywhere
  std::string service;   // "QVX LOG", or "QVX" when the check is not known
  std::string error;     // what is wrong with the command line; empty when nothing
};

// The one line of usage that a wrong command line gets.
extern const char kUsageLine[];

CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace check
