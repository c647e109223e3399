// The settings of the nightly batch: a file of KEY=VALUE lines, read as data and never
// run as a shell script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace daily {

struct Config {
  std::string dos_root;                     // the directory that stands for drive C
  std::string reports = "\\msys\\reports";  // a DOS path, or a Linux path from "/"
  int keep_days = 35;                       // dated folders and run logs kept
  int age_limit_day = 30;                   // q7ftool's age limit by day
  int age_limit_night = 21;                 // and by night
  int night_until = 6;                      // hours before this one are night
  std::string programs;                     // where the steps' programs lie; empty: beside us
  int dos_root_line = 0;                    // where the file set DOS_ROOT; 0: the environment
  int reports_line = 0;                     // where the file set REPORTS; 0: the default
  int programs_line = 0;                    // where the file set PROGRAMS; 0: the default
};

// A setting that is refused: where, which key, and why.
struct ConfigError {
  std::string file;
  int line = 0;  // 0: not on a line of the file (DOS_ROOT missing everywhere)
  std::string key;
  std::string reason;
};

// The one line that tells the user of a refused setting.
std::string ErrorLine(const ConfigError& error);

struct ConfigRead {
  std::optional<Config> config;
  ConfigError error;  // when there is no config
};

// Reads the settings in `text`, which came from `file`; DOS_ROOT falls back on
// `environment_dos_root` when the file does not set it. Unknown keys, keys given twice and
// values out of range are refused.
ConfigRead ParseConfig(std::string_view text, std::string_view file,
                       std::optional<std::string> environment_dos_root);

}  // namespace daily
