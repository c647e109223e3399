/*
 * Reads the batch's record of its last run and turns it into one result: state, text and
 * performance data. The file is read whole into memory, handed to ParseLastRun, and the age of the
 * finish time is judged by the thresholds. A step with a nonzero exit code then overrides that
 * judgement. A record that cannot be opened, parsed or placed in time gives UNKNOWN with the
 * reason.
 */
#include "check/batch_check.h"

#include <string>
#include <vector>

#include "check/last_run.h"
#include "check/reasons.h"
#include "platform/dos_path.h"
#include "platform/text_reader.h"

namespace check {
namespace {

// A record of a few steps; anything far longer is no record of a run.
constexpr size_t kMostLines = 1000;

}  // namespace

Result CheckBatch(const Settings& settings, std::int64_t now) {
  const std::string name = platform::HostText(settings.file);
  if (std::string refused = RefusedBeforeOpening("", settings.file); !refused.empty())
    return {State::kUnknown, refused, ""};
  platform::TextReader reader;
  if (!reader.Open(settings.file)) {
    return {State::kUnknown,
            CannotRead("", settings.file, reader.error()) +
                (reader.error() == 0 ? ": its drive has no root" : ""),
            ""};
  }
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    // Tested before each read, so a record of exactly 1000 lines passes and one with more is
    // refused without reading on.
    if (lines.size() == kMostLines)
      return {State::kUnknown, name + " is no record of a run: it is far too long", ""};
    lines.push_back(reader.ReadLine());
  }
  std::string error;
  auto run = ParseLastRun(lines, error);
  if (!run)
    return {State::kUnknown, name + " is no record of a run: " + error, ""};
  if (run->finished > now + kClockSlack)
    return {State::kUnknown,
            "the last run in " + name + " finished " + AgeText(run->finished - now) +
                " in the future: the clocks disagree",
            ""};
  // A finish within the clock slack ahead of now counts as age 0, never as a negative age.
  const std::int64_t age = run->finished > now ? 0 : now - run->finished;
  State state = Evaluate(settings.thresholds, age);
  std::string failures;
  int failed = 0;
  for (const StepRun& step : run->steps) {
    if (step.exit_code == 0)
      continue;
    ++failed;
    failures += (failures.empty() ? "" : ", ") + step.name + " (exit " +
                std::to_string(step.exit_code) + ")";
  }
  std::string text;
  if (failed > 0) {
    // A failed step is critical however recent the run is.
    state = State::kCritical;
    text = (failed == 1 ? "step " : "steps ") + failures + " failed; last run " + AgeText(age) +
           " ago";
  } else {
    text =
        "last run " + AgeText(age) + " ago, " +
        (run->steps.empty() ? std::string("no step ran")
                            : std::to_string(run->steps.size()) +
                                  (run->steps.size() == 1 ? " step" : " steps") + ", none failed");
  }
  // ParseLastRun does not compare the two times, so a finish before the start gives 0 here.
  const std::int64_t duration = run->finished > run->started ? run->finished - run->started : 0;
  return {state, text,
          "age=" + std::to_string(age) + "s;" + RangeText(settings.thresholds.warning) + ";" +
              RangeText(settings.thresholds.critical) + ";0 failed=" + std::to_string(failed) +
              ";;;0 duration=" + std::to_string(duration) + "s;;;0"};
}

}  // namespace check
