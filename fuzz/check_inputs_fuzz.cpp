// qvx-check's readers of outside input: the log read backwards from its end, the stamps
// of its lines, and the nightly batch's record of its last run.
//
// Input: one layout byte, then the text. An even byte reads the text as a log backwards
// (128 or more puts a long first line ahead of it, so that a block boundary falls inside
// the text): the lines handed out must be those of a plain forward model, newest first,
// and every valid stamp must key as the shared TimeKey does. An odd byte reads the text
// as a last-run record: a record or a reason, and nothing else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/last_run.h"
#include "check/log_tail.h"
#include "check/stamps.h"
#include "common/log_line.h"
#include "fuzz/fuzz_support.h"
#include "platform/run_time_error.h"

namespace {

// The lines as LogTail is meant to hand them out, oldest first: LF ends a line and a CR
// just before it belongs to the line end; a Ctrl-Z ends the text of its line; the last
// line counts only with its line end or a Ctrl-Z; each line is cut to 255 characters.
std::vector<std::string> ModelLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t newline = text.find('\n', start);
    std::string_view line = text.substr(
        start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
    const size_t mark = line.find('\x1a');
    if (newline != std::string_view::npos || mark != std::string_view::npos) {
      if (mark != std::string_view::npos)
        line = line.substr(0, mark);
      if (line.ends_with('\r'))
        line.remove_suffix(1);
      lines.emplace_back(line.substr(0, common::kLogLineWidth));
    }
    if (newline == std::string_view::npos)
      break;
    start = newline + 1;
  }
  return lines;
}

void CheckStamp(std::string_view line) {
  const auto stamp = check::LogStamp(line);
  if (!stamp)
    return;
  const std::int32_t key = stamp->month * 100000000 + stamp->day * 1000000 + stamp->hour * 10000 +
                           stamp->minute * 100 + stamp->second;
  fuzz::Check(key == common::TimeKey(line), "a valid stamp keys otherwise than TimeKey");
}

void ReadLogBackwards(std::uint8_t layout, std::string_view text) {
  static const std::string path = (fuzz::ScratchDir() / "msys.log").string();
  const std::string log =
      fuzz::BoundaryFiller(layout, check::LogTail::kBlockSize) + std::string(text);
  fuzz::WriteWholeFile(path, log);
  std::vector<std::string> expected = ModelLines(log);
  std::reverse(expected.begin(), expected.end());
  check::LogTail tail;
  fuzz::Check(tail.Open(path), "the log does not open");
  std::vector<std::string> lines;
  std::string line;
  while (tail.Previous(line)) {
    CheckStamp(line);
    lines.push_back(line);
  }
  fuzz::Check(lines == expected, "the lines read backwards are not those of the model");
}

void ReadLastRun(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string error;
  const auto run = check::ParseLastRun(lines, error);
  fuzz::Check(run.has_value() == error.empty(), "a record with a reason, or neither");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  fuzz::ExactCopy input(data + 1, size - 1);
  try {
    if (data[0] % 2 == 0)
      ReadLogBackwards(data[0], input.view());
    else
      ReadLastRun(input.view());
  } catch (const platform::RunTimeError& error) {
    fuzz::Fail("run-time error " + std::to_string(error.number) + " at " + error.place);
  }
  return 0;
}
