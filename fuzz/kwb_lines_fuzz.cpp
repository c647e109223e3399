// kwb's date and line functions over any text.
//
// Input: the first two lines are typed dates (each cut to six characters, as the date
// dialog reads them), the third holds the search texts and station, the first byte of
// the fourth sets the kind switches, and every line after them is a log line. The input
// as a whole is also taken as one date and one line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_line.h"
#include "fuzz/fuzz_support.h"
#include "kwb/search.h"
#include "kwb/selection.h"

namespace {

constexpr std::string_view kKeywords[] = {common::kMsgIn,   common::kMsgFwd, common::kMsgRead,
                                          common::kMsgKill, common::kBbs,    common::kBye};

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

int CheckedDayOfYear(std::string_view text) {
  fuzz::ExactCopy copy(text);
  int day = kwb::DayOfYear(copy.view());
  // At most December's start and a two-digit day.
  fuzz::Check(day >= 0 && day <= 335 + 99, "DayOfYear out of range");
  return day;
}

void CheckLine(const kwb::Selection& selection, std::string_view text,
               const std::string (&texts)[3], std::string_view call) {
  fuzz::ExactCopy copy(text);
  std::string_view line = copy.view();
  std::string short_form = kwb::AbbreviateLine(line);
  fuzz::Check(short_form.size() <= kwb::kLongLine, "AbbreviateLine is longer than 80");
  if (line.size() < kwb::kLongLine) {
    fuzz::Check(short_form == line, "AbbreviateLine changed a short line");
  }
  CheckedDayOfYear(line.substr(0, std::min<size_t>(line.size(), 6)));
  CheckedDayOfYear(line.substr(std::min<size_t>(line.size(), 4), 6));
  kwb::InDateRange(selection, line);
  kwb::IsEligible(selection, line);
  for (std::string_view keyword : kKeywords) {
    kwb::StationMatches(selection, line, keyword, call);
  }
  kwb::StringMatches(selection, line, texts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::ExactCopy input(data, size);
  std::vector<std::string_view> lines = Lines(input.view());
  auto line_at = [&](size_t i) { return i < lines.size() ? lines[i] : std::string_view{}; };

  kwb::Selection selection;
  std::string begin = kwb::NormaliseDate(line_at(0).substr(0, kwb::kDateWidth));
  std::string end = kwb::NormaliseDate(line_at(1).substr(0, kwb::kDateWidth));
  int begin_day = CheckedDayOfYear(begin);
  int end_day = CheckedDayOfYear(end);
  if (begin_day != 0 && end_day != 0) {
    selection.begin_date = begin;
    selection.end_date = end;
    kwb::FillSelectedDays(selection, begin_day, end_day);
  }
  std::string_view search = line_at(2);
  const std::string texts[3] = {std::string(search.substr(0, 3)),
                                std::string(search.substr(std::min<size_t>(search.size(), 3), 4)),
                                std::string(search.substr(std::min<size_t>(search.size(), 7)))};
  std::string_view call = search.substr(0, std::min<size_t>(search.size(), 6));
  unsigned switches = line_at(3).empty() ? 7 : static_cast<std::uint8_t>(line_at(3)[0]);
  selection.bull_on = switches & 1;
  selection.nts_on = switches & 2;
  selection.sp_on = switches & 4;

  CheckLine(selection, input.view(), texts, call);
  for (size_t i = 4; i < lines.size(); ++i) CheckLine(selection, lines[i], texts, call);
  return 0;
}
