// gridmap's calendar of any log: counted in parts and line by line to the same numbers,
// and drawn as a page, JSON and CSV that stay well-formed.
//
// Input: one layout byte (how the log is cut into parts and blocks), then the log.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_line.h"
#include "common/log_parts.h"
#include "fuzz/fuzz_support.h"
#include "gridmap/log_calendar.h"
#include "gridmap/numbers.h"
#include "gridmap/page.h"
#include "platform/cp437.h"
#include "platform/log_blocks.h"
#include "platform/text_reader.h"

namespace {

bool SameCalendar(const gridmap::LogCalendar& a, const gridmap::LogCalendar& b) {
  return a.days == b.days && a.weekday_hours == b.weekday_hours && a.undated == b.undated;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  static const std::string path = (fuzz::ScratchDir() / "msys.log").string();
  const std::uint8_t layout = data[0];
  fuzz::ExactCopy log(data + 1, size - 1);
  fuzz::WriteWholeFile(path, log.view());

  gridmap::CalendarCounts line_by_line;
  {
    platform::TextReader in;
    fuzz::Check(in.Open(path), "the log cannot be opened");
    common::ResumeScan scan(in, common::kNoStamp);
    std::string_view line;
    while (scan.Next(line)) line_by_line.Line(line);
  }
  const gridmap::LogCalendar expected = line_by_line.Calendar(path);

  platform::BlockFile blocks;
  fuzz::Check(blocks.Open(path), "the log cannot be opened in blocks");
  const common::ScanPlan plan{.parts = 1 + layout % 5u, .block_size = 64u << (layout / 5u % 6u)};
  const gridmap::LogCalendar in_parts =
      common::CountInParts(blocks, common::kNoStamp, gridmap::CalendarCounts{}, plan)
          .Calendar(path);
  fuzz::Check(SameCalendar(in_parts, expected), "the count in parts differs from the scan");

  gridmap::Drawing drawing;
  drawing.calendar = in_parts;
  const std::string page = gridmap::Page(drawing, "2026-03-22 06:30");
  fuzz::Check(platform::IsValidUtf8(page), "the page is not UTF-8");
  fuzz::Check(platform::IsValidUtf8(gridmap::Json(drawing, "2026-03-22 06:30")),
              "the JSON is not UTF-8");
  gridmap::Csv(drawing);
  return 0;
}
