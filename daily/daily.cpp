#include "daily/daily.h"

#include <chrono>
#include <optional>

#include "daily/calendar.h"
#include "daily/config.h"
#include "daily/reports.h"
#include "daily/steps.h"
#include "platform/byte_reader.h"
#include "platform/console.h"
#include "platform/dir_tree.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/file_names.h"
#include "platform/file_writer.h"
#include "platform/process.h"
#include "platform/replacement_file.h"
#include "platform/run_time_error.h"
#include "platform/station_lock.h"

namespace fs = std::filesystem;

namespace daily {
namespace {

struct Options {
  std::optional<std::string> config_file;
  bool verbose = false;
};

int Refuse(const std::string& line) {
  platform::ErrorConsole().Line(line);
  return kBadSettingsExit;
}

// The options, or the line that refuses them.
std::optional<Options> OptionsOf(const std::vector<std::string>& args, std::string& refused) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--verbose") {
      options.verbose = true;
    } else if (args[i] == "--config" && i + 1 < args.size()) {
      options.config_file = args[++i];
    } else {
      refused = "qvx-daily: unknown parameter \"" + args[i] +
                "\"; usage: qvx-daily [--config FILE] [--verbose]";
      return std::nullopt;
    }
  }
  return options;
}

bool ReadWhole(const std::string& file, std::string& text) {
  platform::ByteReader reader;
  if (!reader.Open(file))
    return false;
  char buffer[1 << 14];
  while (size_t n = reader.Read(buffer, sizeof buffer)) text.append(buffer, n);
  return true;
}

// A setting that reads well but does not fit the disk: a DOS_ROOT that is no station (the
// steps would make their files in whatever directory it names), a REPORTS on a drive that
// has no root, a PROGRAMS that is no directory. Sets DOS_ROOT for the run.
std::optional<ConfigError> RefusedOnTheDisk(const Config& config, const std::string& file) {
  auto at = [&](int line, std::string key, std::string reason) {
    return ConfigError{line > 0 ? file : "the environment", line, std::move(key),
                       std::move(reason)};
  };
  if (!platform::IsDirectory(config.dos_root))
    return at(config.dos_root_line, "DOS_ROOT", "no directory \"" + config.dos_root + "\"");
  platform::SetEnvironmentValue("DOS_ROOT", config.dos_root);
  if (!platform::IsDirectory("\\msys"))
    return at(config.dos_root_line, "DOS_ROOT", "no \\msys in \"" + config.dos_root + "\"");
  if (!platform::HostPath(config.reports))
    return ConfigError{file, config.reports_line, "REPORTS",
                       "no root for the drive of \"" + config.reports + "\""};
  if (!config.programs.empty() && !platform::IsDirectory(config.programs))
    return ConfigError{file, config.programs_line, "PROGRAMS",
                       "no directory \"" + config.programs + "\""};
  return std::nullopt;
}

// The settings of the run, or the exit code and line that refuse them.
std::optional<Config> SettingsOf(const Options& options, int& refused_exit) {
  std::string file = options.config_file.value_or(std::string(kDefaultConfig));
  std::string text;
  const bool named = options.config_file.has_value();
  if ((named || platform::NameExists(file)) && !ReadWhole(file, text)) {
    refused_exit = Refuse("qvx-daily: " + file + ": cannot be read");
    return std::nullopt;
  }
  // The settings name the programs that the batch runs as this user: a file that another
  // user may change would let that user run what they like here.
  if (!text.empty() && platform::OthersMayChange(file)) {
    refused_exit = Refuse("qvx-daily: " + file +
                          ": other users may change it (its owner or mode); it must belong to "
                          "this user or root and be writable by its owner alone");
    return std::nullopt;
  }
  ConfigRead read = ParseConfig(text, file, platform::EnvironmentValue("DOS_ROOT"));
  if (!read.config) {
    refused_exit = Refuse(ErrorLine(read.error));
    return std::nullopt;
  }
  if (std::optional<ConfigError> error = RefusedOnTheDisk(*read.config, file)) {
    refused_exit = Refuse(ErrorLine(*error));
    return std::nullopt;
  }
  return read.config;
}

std::string Stamp() {
  return IsoStamp(platform::NowWithOffset());
}

// A command as a reader of the log would type it: words that hold a blank are quoted.
std::string CommandText(const Step& step) {
  std::string text = step.program.string();
  for (const std::string& arg : step.args)
    text += arg.find_first_of(" \t'\"") == std::string::npos ? " " + arg : " '" + arg + "'";
  return text;
}

// The run log of the day, which each step's record is added to as it runs. A log that
// cannot be written any more (a full disk) is given up, not the night: the steps still
// run, their output still drained, and the run tells of the lost log at its end.
class RunLog {
 public:
  RunLog(const fs::path& folder, const std::string& name, bool verbose)
      : writer_(platform::AppendTo(folder, name)), path_(folder / name), verbose_(verbose) {}

  const fs::path& path() const { return path_; }
  // The run-time error that ended the writing, or empty.
  const std::string& failure() const { return failure_; }

  void Line(const std::string& text) { Write(text + "\n"); }
  // The line that opens a step's record, shown with its output.
  void Heading(const std::string& text) {
    Line(text);
    if (verbose_)
      platform::Console().Line(text);
  }
  // Another program's output, kept as it came.
  void Output(std::string_view bytes) {
    Write(bytes);
    if (!bytes.empty())
      ends_in_newline_ = bytes.back() == '\n';
    if (verbose_)
      platform::Console().WriteBytes(bytes);
  }
  // The next record starts on a line of its own, whatever the output ended with.
  void EndOutput() {
    if (!ends_in_newline_)
      Write("\n");
    ends_in_newline_ = true;
    Guarded([this] { writer_.Flush(); });
  }
  void Close() {
    Guarded([this] { writer_.Close(); });
  }

 private:
  void Write(std::string_view bytes) {
    Guarded([&] { writer_.Write(bytes); });
  }
  template <typename Writing>
  void Guarded(const Writing& writing) {
    if (!failure_.empty())
      return;
    try {
      writing();
    } catch (const platform::RunTimeError& error) {
      failure_ = platform::RunTimeErrorReport(error);
      writer_.Abandon();
    }
  }

  platform::FileWriter writer_;
  fs::path path_;
  bool verbose_;
  bool ends_in_newline_ = true;
  std::string failure_;
};

StepEnd RunStep(const Step& step, RunLog& log, bool verbose) {
  log.Heading("-- " + step.name);
  log.Line("command: " + CommandText(step));
  log.Line("directory: " + step.directory.string());
  log.Line("started: " + Stamp());
  const auto begun = std::chrono::steady_clock::now();
  platform::CapturedEnd end =
      platform::RunCaptured({step.program, step.args, step.directory, step.input},
                            [&](std::string_view bytes) { log.Output(bytes); });
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - begun);
  log.EndOutput();
  if (verbose)
    platform::Console().Flush();
  int exit_code = end.exit_code;
  if (end.start_error != 0) {
    exit_code = end.start_error;
    log.Line("not started: DOS error " + std::to_string(end.start_error));
  }
  log.Line("ended: " + Stamp() + ", exit code " + std::to_string(exit_code));
  return {step.name, exit_code, seconds.count()};
}

// hourlvl's hour, as a batch file branches on it; nothing when it could not be
// told.
std::optional<int> HourOfDay(const fs::path& programs, RunLog& log) {
  log.Heading("-- hourlvl (the hour, for q7ftool's age limit)");
  platform::CapturedEnd end = platform::RunCaptured(
      {programs / "hourlvl", {}, {}, {}}, [&](std::string_view bytes) { log.Output(bytes); });
  log.EndOutput();
  if (end.start_error == 0 && end.exit_code >= 0 && end.exit_code <= 23)
    return end.exit_code;
  log.Line("hourlvl told no hour: the day's age limit applies");
  return std::nullopt;
}

fs::path HostOrThrow(std::string_view dos_path) {
  auto host = platform::HostPath(dos_path);
  if (!host)
    throw platform::RunTimeError{platform::kPathNotFound, "find " + std::string(dos_path)};
  return fs::absolute(*host);
}

// Replaces last-run; a record that cannot be written (a full disk) is told in one line
// and fails the run, which still tells of its steps and removes the old reports.
bool WroteLastRun(const fs::path& reports, const std::string& text) {
  try {
    platform::ReplacementFile last_run((reports / std::string(kLastRunFile)).string(),
                                       platform::ReplacementFile::Links::kThisName);
    last_run.Write(text);
    last_run.Commit();
  } catch (const platform::RunTimeError& error) {
    platform::ErrorConsole().Line("qvx-daily: last-run not written: " +
                                  platform::RunTimeErrorReport(error));
    return false;
  }
  return true;
}

// Removes the folders and logs past keeping, once the night's record is safe: a tree that
// cannot be removed is told in one line and fails the run, but loses no step's result.
bool RemovedOldReports(const fs::path& reports, const std::string& today, int keep_days) {
  try {
    RemoveOldReports(reports, std::chrono::sys_days{*DayOfName(today)}, keep_days);
  } catch (const platform::RunTimeError& error) {
    platform::ErrorConsole().Line("qvx-daily: old reports not removed: " +
                                  platform::RunTimeErrorReport(error));
    return false;
  }
  return true;
}

// One run at a time keeps the reports, the run log and last-run. A run that finds another
// at work waits for it without a word (two runs at once are a matter of the schedule, not
// a failure), and tells only when the wait ran out.
platform::StationLock TakeReportsLock(const fs::path& reports) {
  platform::StationLock lock;
  if (!lock.Take(reports.string(), [](std::string_view) {})) {
    if (lock.error() == platform::kSharingViolation)
      platform::TellOnStandardError(lock.Failure());
    throw platform::ErrorAt(lock.error(), "lock", reports.string(), reports.string());
  }
  return lock;
}

int RunNight(const Config& config, const Options& options) {
  const fs::path reports = HostOrThrow(config.reports);
  platform::MakeDirectories(reports);
  platform::StationLock lock = TakeReportsLock(reports);

  const platform::ZonedTime now = platform::NowWithOffset();
  const std::string started = IsoStamp(now);
  const std::string today = DateName(now.local);
  const fs::path folder = reports / today;
  platform::MakeDirectories(folder);
  platform::MakeDirectories(reports / std::string(kLogFolder));
  platform::PointLink(reports, kLatestLink, NewestDatedFolder(reports, today));

  RunLog log(reports / std::string(kLogFolder), today + ".log", options.verbose);
  log.Line("== qvx-daily started " + started + " (DOS_ROOT " + config.dos_root + ")");
  const fs::path programs =
      config.programs.empty() ? platform::OwnProgramDirectory() : fs::path(config.programs);
  Night night{programs,
              HostOrThrow("\\msys"),
              HostOrThrow("\\msys\\pas"),
              folder,
              platform::FileExists("\\msys\\msglist.dat"),
              platform::FileExists("\\msys\\calls.srt"),
              AgeLimitAt(HourOfDay(programs, log), config)};

  std::vector<StepEnd> ends;
  for (const Step& step : NightSteps(night)) ends.push_back(RunStep(step, log, options.verbose));
  const std::string finished = Stamp();
  log.Line("== qvx-daily finished " + finished);
  log.Close();

  int exit_code = WroteLastRun(reports, LastRunText(started, finished, ends)) ? 0 : kStepFailedExit;
  for (const StepEnd& end : ends) {
    if (end.exit_code == 0)
      continue;
    platform::ErrorConsole().Line("qvx-daily: " + end.name + " ended with exit code " +
                                  std::to_string(end.exit_code) + "; see " + log.path().string());
    exit_code = kStepFailedExit;
  }
  if (!log.failure().empty()) {
    platform::ErrorConsole().Line("qvx-daily: run log not written whole: " + log.failure());
    exit_code = kStepFailedExit;
  }
  if (!RemovedOldReports(reports, today, config.keep_days))
    exit_code = kStepFailedExit;
  return exit_code;
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  std::string refused;
  std::optional<Options> options = OptionsOf(args, refused);
  if (!options)
    return Refuse(refused);
  int refused_exit = 0;
  std::optional<Config> config = SettingsOf(*options, refused_exit);
  if (!config)
    return refused_exit;
  return RunNight(*config, *options);
}

}  // namespace daily
