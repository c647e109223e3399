/*
 * Parses KEY=VALUE text into a Config, stopping at the first line it refuses and telling its
 * place, key and reason. Each line is trimmed and split, and its key looked up in a table of
 * setters, which check the value before storing it. After the last line DOS_ROOT may still come
 * from the environment; the other settings keep their defaults when not given. Nothing here
 * touches the disk, so whether the directories exist is left to the caller.
 */
#include "daily/config.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <vector>

namespace daily {
namespace {

// The carriage return is among the blanks so that files with DOS line ends read the same.
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return {};
  size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// The whole value must be one decimal number within the limits. from_chars stops at the first
// character that does not fit, so "35x" leaves a rest and is refused, as are "+5" and a number too
// large for int.
std::optional<int> NumberIn(std::string_view value, int low, int high) {
  int number = 0;
  const char* end = value.data() + value.size();
  auto [rest, error] = std::from_chars(value.data(), end, number);
  if (value.empty() || error != std::errc() || rest != end || number < low || number > high)
    return std::nullopt;
  return number;
}

// Stores a value in the settings; the reason it is refused, or empty.
using Setter = std::function<std::string(std::string_view value, Config& config)>;

Setter WholeNumber(int Config::*field, int low, int high, std::string what) {
  // Captures by copy, since the setter lives on in the static table long after this call has
  // returned.
  return [=](std::string_view value, Config& config) -> std::string {
    std::optional<int> number = NumberIn(value, low, high);
    if (!number)
      return what + " from " + std::to_string(low) + " to " + std::to_string(high) +
             " is expected, not \"" + std::string(value) + "\"";
    config.*field = *number;
    return {};
  };
}

// A path that does not hang on the current directory, which cron and systemd choose.
bool FromARoot(std::string_view path) {
  if (!path.empty() && (path.front() == '\\' || path.front() == '/'))
    return true;
  // A drive letter needs the separator after its colon: "C:\reports" passes, but "C:reports"
  // depends on the drive's current directory and is refused. The cast is needed because isalpha is
  // undefined for negative char values.
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

// Shared by the file's setter and the environment fallback, so both sources obey the same rule. An
// empty result means the value is accepted.
std::string RefusedDosRoot(std::string_view value) {
  if (value.empty() || value.front() != '/')
    return "a Linux directory from \"/\" is expected, not \"" + std::string(value) + "\"";
  return {};
}

const std::map<std::string, Setter, std::less<>>& Setters() {
  static const std::map<std::string, Setter, std::less<>> setters = {
      {"DOS_ROOT",
       [](std::string_view value, Config& config) {
         std::string refused = RefusedDosRoot(value);
         if (refused.empty())
           config.dos_root = value;
         return refused;
       }},
      {"REPORTS",
       [](std::string_view value, Config& config) -> std::string {
         if (!FromARoot(value))
           return "a DOS path from a root (\\msys\\reports) or a Linux path from \"/\" is "
                  "expected, not \"" +
                  std::string(value) + "\"";
         config.reports = value;
         return {};
       }},
      {"PROGRAMS",
       [](std::string_view value, Config& config) -> std::string {
         if (value.empty() || value.front() != '/')
           return "a Linux directory from \"/\" is expected, not \"" + std::string(value) + "\"";
         config.programs = value;
         return {};
       }},
      {"KEEP_DAYS", WholeNumber(&Config::keep_days, 1, 36500, "a number of days")},
      {"AGE_LIMIT_DAY", WholeNumber(&Config::age_limit_day, 0, 32767, "a number of days")},
      {"AGE_LIMIT_NIGHT", WholeNumber(&Config::age_limit_night, 0, 32767, "a number of days")},
      {"NIGHT_UNTIL", WholeNumber(&Config::night_until, 0, 24, "an hour")},
  };
  return setters;
}

// The views point into `text`, which must outlive them. Empty lines are kept so that line numbers
// stay right, but a final newline adds no further line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string ErrorLine(const ConfigError& error) {
  std::string where = error.file;
  if (error.line > 0)
    where += ":" + std::to_string(error.line);
  return "qvx-daily: " + where + ": " + error.key + ": " + error.reason;
}

ConfigRead ParseConfig(std::string_view text, std::string_view file,
                       std::optional<std::string> environment_dos_root) {
  const std::string file_name(file);
  Config config;
  std::map<std::string, int, std::less<>> given;  // key -> its line
  const std::vector<std::string_view> lines = LinesOf(text);
  for (size_t index = 0; index < lines.size(); ++index) {
    const int line_number = static_cast<int>(index) + 1;
    std::string_view line = Trimmed(lines[index]);
    // A # opens a comment only at the start of a line; after a value it is part of that value, so
    // "KEEP_DAYS=35 # days" is refused.
    if (line.empty() || line.front() == '#')
      continue;
    // Splits at the first equals sign, so a path may hold others. Without one, the key becomes the
    // whole line, which the refusal then shows.
    size_t equals = line.find('=');
    std::string key(Trimmed(line.substr(0, equals)));
    auto refuse = [&](std::string reason) {
      return ConfigRead{std::nullopt, {file_name, line_number, key, std::move(reason)}};
    };
    if (equals == std::string_view::npos)
      return refuse("a line KEY=VALUE is expected");
    auto setter = Setters().find(key);
    if (setter == Setters().end())
      return refuse("unknown key");
    // A repeated key is refused even with the same value, rather than letting the later line win.
    if (auto earlier = given.find(key); earlier != given.end())
      return refuse("given before on line " + std::to_string(earlier->second));
    given.emplace(key, line_number);
    // Kept for the checks against the disk that follow parsing, so that their errors can also name
    // a line.
    if (key == "DOS_ROOT")
      config.dos_root_line = line_number;
    else if (key == "REPORTS")
      config.reports_line = line_number;
    else if (key == "PROGRAMS")
      config.programs_line = line_number;
    if (std::string refused = setter->second(Trimmed(line.substr(equals + 1)), config);
        !refused.empty())
      return refuse(refused);
  }
  // The setter refuses an empty DOS_ROOT, so an empty field here means the file did not set it.
  // The environment's value is not even checked when the file has one.
  if (config.dos_root.empty() && environment_dos_root) {
    if (std::string refused = RefusedDosRoot(*environment_dos_root); !refused.empty())
      return {std::nullopt, {"the environment", 0, "DOS_ROOT", refused}};
    config.dos_root = *environment_dos_root;
  }
  if (config.dos_root.empty())
    return {std::nullopt, {file_name, 0, "DOS_ROOT", "not set, here or in the environment"}};
  return {config, {}};
}

}  // namespace daily
