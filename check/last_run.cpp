/*
 * Parses the record's lines into the two times and the list of steps. Each line is split at
 * blanks; its first word decides whether it is read as a time or as a step. The first line that
 * fits neither ends the parse with its number in the error, and both times must have been seen by
 * the end.
 */
#include "check/last_run.h"

#include <charconv>

#include "check/stamps.h"

namespace check {
namespace {

// The words of a line, separated by single blanks as the record writes them.
std::vector<std::string_view> Words(std::string_view line) {
  // The views point into the line, which must outlive them. There is at least one word, and two
  // blanks in a row or a trailing one yield an empty word: "a " gives "a" and "", so a sloppy line
  // fails the word counts below.
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start <= line.size()) {
    size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos)
      blank = line.size();
    words.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
  return words;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  // The whole word must be digits: "12x" stops short of the end, "-1" parses but is negative, and
  // a number too large for the type sets an error.
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && at == end && value >= 0;
}

}  // namespace

std::optional<LastRun> ParseLastRun(const std::vector<std::string>& lines, std::string& error) {
  LastRun run;
  bool have_started = false;
  bool have_finished = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = "line " + std::to_string(i + 1);
    if (lines[i].empty())
      continue;
    const std::vector<std::string_view> words = Words(lines[i]);
    if (words[0] == "started" || words[0] == "finished") {
      // A reference, so that setting it below marks the right time as seen.
      bool& seen = words[0] == "started" ? have_started : have_finished;
      const auto instant = words.size() == 2 ? IsoInstant(words[1]) : std::nullopt;
      if (seen || !instant) {
        error = where + (seen ? " repeats the " + std::string(words[0]) + " time"
                              : " holds no time of the form 2026-12-31T02:10:00+01:00");
        return std::nullopt;
      }
      seen = true;
      (words[0] == "started" ? run.started : run.finished) = *instant;
      continue;
    }
    StepRun step;
    if (words.size() != 3 || words[0].empty() || !ParseNumber(words[1], step.exit_code) ||
        !ParseNumber(words[2], step.seconds)) {
      error = where + " is neither a time nor a step (name, exit code, seconds)";
      return std::nullopt;
    }
    step.name = std::string(words[0]);
    run.steps.push_back(std::move(step));
  }
  if (!have_started || !have_finished) {
    error = have_started ? "no finished time" : "no started time";
    return std::nullopt;
  }
  return run;
}

}  // namespace check
