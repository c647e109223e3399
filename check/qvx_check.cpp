/*
 * Runs one check from command line to exit code. Run parses the parameters, answers help, version
 * and errors itself, and otherwise sets a deadline, runs the chosen check and prints its result as
 * one status line. The state is also the exit code. Wrong command lines, timeouts and run-time
 * errors go through the same StatusLine as UNKNOWN, so a monitoring system finds the same form
 * each time.
 */
#include "check/qvx_check.h"

#include <algorithm>

#include "check/batch_check.h"
#include "check/log_checks.h"
#include "check/options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/deadline.h"
#include "platform/run_time_error.h"

namespace check {

// Initialized from a literal at compile time, so main.cpp's kInfo can use it whatever order the
// files' globals are set up in.
const std::string_view kUsage =
    "Usage: qvx-check CHECK -w WARN -c CRIT [options]\n"
    "One check of the station for a monitoring system (Nagios, Icinga, Checkmk, Zabbix)\n"
    "or a cron line: one status line on standard output, and the exit code 0 OK,\n"
    "1 WARNING, 2 CRITICAL or 3 UNKNOWN (also for a wrong command line).\n"
    "\n"
    "Checks:\n"
    "  log       the age of the log's last complete line\n"
    "  forward   the time since the last forward (MSGFWD) to a partner, or to anyone\n"
    "  connects  the connects (BBS) in the last --window; alerts when there are too few\n"
    "  batch     the nightly batch's last run: a failed step is CRITICAL, an old run\n"
    "            WARNING or CRITICAL by -w and -c\n"
    "\n"
    "Options:\n"
    "  -w, --warning RANGE   -c, --critical RANGE\n"
    "        times for log, forward and batch (30m, 2h, 1d: alert above; 1h:, @0:5m);\n"
    "        counts for connects (5: alert below 5, as a bare 5 also reads; 2:10, @0:3)\n"
    "  -t, --timeout TIME    answer UNKNOWN after this long (default 10 s; 0: never)\n"
    "  --log FILE            the log (default \\msys\\msys.log, under DOS_ROOT)\n"
    "  --to CALL             forward: a partner, any station number with a bare call;\n"
    "                        again for more partners, each checked on its own\n"
    "  --window TIME         connects: the time counted back from now (default 24h)\n"
    "  --file FILE           batch: the record (default \\msys\\reports\\last-run)\n"
    "Times take the suffixes s, m, h and d; a bare number is seconds.\n"
    "\n"
    "Reads the log or the batch's record; takes no lock and writes nothing.\n"
    "\n"
    "More: man qvx-check\n";

namespace {

// The text of a status line as monitoring systems can take it: a "|" would start the
// performance data and a line end a second line, and the control characters of a
// damaged log or record would reach the monitoring system's pages and mails. Call signs,
// step names and paths come from files and command lines that anyone may have written.
std::string StatusText(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    // Unsigned, because where char is signed a byte of 0x80 or more would be negative and count as
    // a control character. Such bytes pass unchanged: "a|b" becomes "a?b", but accented letters
    // stay.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r' || c == '\t')
      c = ' ';
    else if (c == '|' || byte < 0x20 || byte == 0x7f)
      c = '?';
  }
  return safe;
}

std::string StatusLine(std::string_view service, const Result& result) {
  std::string line = std::string(service) + " " + std::string(StateName(result.state)) + " - " +
                     StatusText(result.text);
  // Added after the cleaning, so this "|" is the one that parts text from performance data. The
  // data itself is not cleaned: the checks build it from numbers, ranges and labels, and
  // IsCallSign limits the call signs that go into labels.
  if (!result.perf.empty())
    line += " | " + result.perf;
  return line;
}

Result RunCheck(const Settings& settings) {
  // Read once, so that all ages and windows of a check are measured from the same instant.
  const std::int64_t now = platform::NowSeconds();
  switch (settings.kind) {
    case CheckKind::kLog:
      return CheckLogAge(settings, now);
    case CheckKind::kForward:
      return CheckForward(settings, now);
    case CheckKind::kConnects:
      return CheckConnects(settings, now);
    case CheckKind::kBatch:
      // Leaves the switch for the return below, which gives the function a result on every path.
      break;
  }
  return CheckBatch(settings, now);
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  const CommandLine line = ParseCommandLine(args);
  // Tested before the error, so help or version still answers when a later parameter is wrong.
  // With both given, the usage comes first and the version line after it.
  if (line.help || line.version) {
    platform::Console().Write(line.help ? kUsage : "");
    if (line.version)
      platform::Console().Line(
          platform::VersionLine({.name = "qvx-check", .own_version = "", .usage = kUsage}));
    return 0;
  }
  if (!line.error.empty()) {
    // The status comes before the usage, so that the first line of output is a status line here
    // too.
    platform::Console().Line(StatusLine(line.service, {State::kUnknown, line.error, ""}));
    platform::Console().Line(kUsageLine);
    return static_cast<int>(State::kUnknown);
  }
  const Settings& settings = line.settings;
  // A limit beyond a year is no limit a monitoring system waits for; it keeps the alarm's
  // count in range.
  constexpr std::int64_t kLongestLimit = 366 * 86400;
  // Set before the check opens any file, with its line already built. Only the limit is capped,
  // not the text: 400d is 34560000 seconds and is cut to 31622400, while the line still names the
  // time that was asked for.
  platform::EndRunAfter(
      static_cast<unsigned>(std::min(settings.timeout_seconds, kLongestLimit)),
      StatusLine(line.service,
                 {State::kUnknown, "no answer within " + AgeText(settings.timeout_seconds), ""}),
      static_cast<int>(State::kUnknown));
  Result result;
  try {
    result = RunCheck(settings);
  } catch (const platform::RunTimeError& error) {
    result = {State::kUnknown, platform::RunTimeErrorReport(error), ""};
  }
  // Cancelled before the result is printed; otherwise a deadline falling due now could add its own
  // status line or replace the exit code.
  platform::CancelEndRun();
  platform::Console().Line(StatusLine(line.service, result));
  return static_cast<int>(result.state);
}

}  // namespace check
