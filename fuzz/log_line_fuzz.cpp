// The log-line functions over any text, and the text reader, ResumeScan and the count in
// parts over any log.
//
// Input: one layout byte (128 or more puts a long first line ahead of the log, so that
// the reader's buffer refills inside the text; the byte also chooses how the log is cut
// into parts and blocks), the stored stamp as the first line, then the log. The lines
// that the reader and the scan hand out are checked against a plain model of DOS text
// lines (fuzz::DosTextLines); the count in parts against the scan one line at a time,
// both for the lines themselves and for what kqtr, conhist and kwb count from them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_line.h"
#include "common/log_parts.h"
#include "conhist/connects.h"
#include "fuzz/fuzz_support.h"
#include "kqtr/kqtr.h"
#include "kwb/grids.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"

namespace {

constexpr size_t kReaderBuffer = 1 << 17;  // the text reader's block size
constexpr std::array<std::string_view, 6> kKeywords = {common::kMsgIn,   common::kMsgFwd,
                                                       common::kMsgRead, common::kMsgKill,
                                                       common::kBbs,     common::kBye};

std::string_view Cut(std::string_view line, size_t width) {
  return line.substr(0, width);
}

// MessageKind as the rule reads: eight times over, pass the non-blanks and the blanks.
char ModelMessageKind(std::string_view line) {
  if (line.find("(REJ)") != std::string_view::npos)
    return 'R';
  size_t i = 0;
  for (int word = 1; word < 9; ++word) {
    while (i < line.size() && line[i] != ' ') ++i;
    while (i < line.size() && line[i] == ' ') ++i;
  }
  if (i >= line.size())
    return 'X';
  if (i + 1 < line.size() && line[i + 1] == '$')
    return 'B';
  return line[i] == 'P' || line[i] == 'T' ? line[i] : 'X';
}

void CheckLineFunctions(std::string_view text) {
  fuzz::ExactCopy copy(text);
  std::string_view line = copy.view();
  common::TimeKey(line);
  common::DayOfLine(line);
  common::HourOfLine(line);
  int month = common::MonthOfLine(line);
  fuzz::Check(month >= 0 && month <= 12, "MonthOfLine out of 0-12");
  int weekday = common::WeekdayOfLine(line);
  fuzz::Check(weekday >= 0 && weekday <= 7, "WeekdayOfLine out of 0-7");
  fuzz::Check(common::TimeStampText(line) == line.substr(0, common::kStampWidth),
              "TimeStampText is not the first 24 characters");
  char kind = static_cast<char>(common::MessageKind(line));
  fuzz::Check(std::string_view("RBPTX").find(kind) != std::string_view::npos,
              "MessageKind gave a letter of no kind");
  fuzz::Check(kind == ModelMessageKind(line), "MessageKind differs from the model");
  for (std::string_view keyword : kKeywords) {
    bool event = common::IsEvent(line, keyword);
    fuzz::Check(event == (line.find(keyword) == 25),
                "IsEvent disagrees with the keyword's first occurrence at column 26");
    fuzz::Check(common::IsEvent(line, common::PatternOf(keyword)) == event,
                "IsEvent of the keyword's pattern disagrees with IsEvent");
    std::string_view word = common::WordAt(line, common::CallSignColumn(keyword));
    fuzz::Check(word.find(' ') == std::string_view::npos, "WordAt gave a word with a blank");
  }
  for (size_t column : {0, 1, 9, 25, 254, 255, 256}) {
    common::NumberField(line, column, 2);
    common::NumberField(line, column, 11);
    common::WordAt(line, column);
  }
}

// Reads the file through every way the reader offers, with widths taken from the log,
// and compares each line with the model.
void CheckReader(const std::string& path, const std::vector<std::string_view>& model,
                 std::string_view widths) {
  platform::TextReader reader;
  fuzz::Check(reader.Open(path), "cannot open the log");
  std::string line, scratch;
  for (size_t i = 0; i < model.size(); ++i) {
    fuzz::Check(!reader.AtEnd(), "AtEnd before the last line");
    std::uint8_t choice = widths.empty() ? 0 : static_cast<std::uint8_t>(widths[i % widths.size()]);
    constexpr std::array<size_t, 8> kWidths = {255, 0, 1, 24, 90, 128, 254, 256};
    size_t width = kWidths[choice % kWidths.size()];
    switch ((choice / kWidths.size()) % 3) {
      case 0:
        reader.ReadLine(line, width);
        fuzz::Check(line == Cut(model[i], width), "ReadLine differs from the model");
        break;
      case 1:
        fuzz::Check(reader.ReadLineView(scratch, width) == Cut(model[i], width),
                    "ReadLineView differs from the model");
        break;
      default:
        reader.SkipLine();
        break;
    }
  }
  fuzz::Check(reader.AtEnd(), "AtEnd false after the last line");
  fuzz::Check(reader.ReadLine().empty(), "a line past the end is not empty");
  fuzz::Check(reader.AtEnd(), "AtEnd false after reading past the end");
  reader.Rewind();
  fuzz::Check(reader.AtEnd() == model.empty(), "AtEnd wrong after Rewind");
  if (!model.empty()) {
    fuzz::Check(reader.ReadLine() == Cut(model[0], 255), "the first line differs after Rewind");
  }
}

// The lines that ResumeScan should hand out for `stamp`. A last line that neither a line
// feed nor a Ctrl-Z ends is still being written: it is no line yet.
std::vector<std::string_view> ModelResume(const std::vector<std::string_view>& model,
                                          std::string_view stamp, bool last_unfinished) {
  std::vector<std::string_view> lines;
  for (std::string_view line : model) lines.push_back(Cut(line, common::kLogLineWidth));
  if (last_unfinished && !lines.empty())
    lines.pop_back();
  if (lines.empty() || stamp == common::kNoStamp ||
      common::TimeKey(stamp) <= common::TimeKey(lines[0])) {
    return lines;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(stamp) != std::string_view::npos) {
      return std::vector<std::string_view>(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                           lines.end());
    }
  }
  return lines;  // no line holds the stamp: the whole log counts
}

void CheckResumeScan(const std::string& path, const std::vector<std::string_view>& model,
                     const std::string& stamp, bool last_unfinished) {
  const std::vector<std::string_view> expected = ModelResume(model, stamp, last_unfinished);
  {
    platform::TextReader reader;
    fuzz::Check(reader.Open(path), "cannot open the log");
    common::ResumeScan scan(reader, stamp);
    std::string line;
    size_t count = 0;
    while (scan.Next(line)) {
      fuzz::Check(count < expected.size(), "ResumeScan handed out too many lines");
      fuzz::Check(line == expected[count], "ResumeScan (copy) handed out another line");
      ++count;
    }
    fuzz::Check(count == expected.size(), "ResumeScan handed out too few lines");
    fuzz::Check(!scan.Next(line), "ResumeScan went on after its end");
  }
  {
    platform::TextReader reader;
    fuzz::Check(reader.Open(path), "cannot open the log");
    common::ResumeScan scan(reader, stamp);
    std::string_view line;
    size_t count = 0;
    while (scan.Next(line)) {
      fuzz::Check(count < expected.size(), "ResumeScan handed out too many lines");
      // Each view checked before the next call, which may reuse its room.
      fuzz::Check(line == expected[count], "ResumeScan (view) handed out another line");
      CheckLineFunctions(line);
      ++count;
    }
    fuzz::Check(count == expected.size(), "ResumeScan handed out too few lines");
  }
}

// Counts that keep every line handed to them.
struct AllLines {
  std::vector<std::string> lines;
  void Line(std::string_view line) { lines.emplace_back(line); }
  void Append(const AllLines& later) {
    lines.insert(lines.end(), later.lines.begin(), later.lines.end());
  }
};

// The count in parts against the scan one line at a time: the lines, kqtr's grids and
// stamp, conhist's history and turned-away stations, and kwb's six grids.
void CheckInParts(const std::string& path, const std::string& stamp, std::uint8_t layout,
                  size_t file_size) {
  // Small blocks put every line across blocks; in a long file (the filler ahead of the
  // log) they would only slow the fuzzer down.
  constexpr std::array<size_t, 5> kBlocks = {5, 7, 64, 300, 1 << 17};
  size_t block = kBlocks[(layout / 6u) % kBlocks.size()];
  if (file_size > 20000)
    block = std::max<size_t>(block, 4096);
  const common::ScanPlan plan{1 + layout % 6u, block};
  common::ScanPlan line_by_line = plan;
  line_by_line.line_by_line = true;
  platform::TextReader reader;
  fuzz::Check(reader.Open(path), "cannot open the log");
  const platform::BlockFile blocks(reader);
  fuzz::Check(blocks.IsOpen(), "cannot read the log in blocks");

  std::vector<std::string> expected_lines;
  {
    platform::TextReader lines_reader;
    fuzz::Check(lines_reader.Open(path), "cannot open the log");
    common::ResumeScan scan(lines_reader, stamp);
    std::string line;
    while (scan.Next(line)) expected_lines.push_back(line);
  }
  fuzz::Check(common::CountInParts(blocks, stamp, AllLines{}, plan).lines == expected_lines,
              "the count in parts handed out other lines than ResumeScan");

  // The listing in parts hands out the matching lines of the whole log in their order.
  {
    std::vector<std::string> all_lines;
    platform::TextReader lines_reader;
    fuzz::Check(lines_reader.Open(path), "cannot open the log");
    common::ResumeScan scan(lines_reader, common::kNoStamp);
    std::string line;
    while (scan.Next(line)) {
      if (line.find('M') != std::string::npos)
        all_lines.push_back(line);
    }
    struct Kept {
      std::vector<std::string> lines;
      bool Line(std::string_view line) {
        lines.emplace_back(line);
        return true;
      }
    } kept;
    common::ListInParts(
        blocks, [](std::string_view line) { return line.find('M') != std::string_view::npos; },
        kept, plan);
    fuzz::Check(kept.lines == all_lines, "the listing in parts handed out other lines");
  }

  kqtr::ForwardingHistory forwarding;
  forwarding.stamp = stamp;
  kqtr::ForwardingHistory forwarding_in_parts = forwarding;
  kqtr::CountForwardingLines(reader, forwarding, line_by_line);
  kqtr::CountForwardingLines(reader, forwarding_in_parts, plan);
  fuzz::Check(forwarding.stamp == forwarding_in_parts.stamp &&
                  forwarding.traffic.cells == forwarding_in_parts.traffic.cells &&
                  forwarding.bulletin.cells == forwarding_in_parts.bulletin.cells &&
                  forwarding.private_mail.cells == forwarding_in_parts.private_mail.cells,
              "kqtr counts otherwise in parts");

  conhist::ConnectHistory connects;
  connects.stored_stamp = stamp;
  conhist::ConnectHistory connects_in_parts = connects;
  const conhist::TurnedAway turned_away = conhist::CountConnectsIntoTable(reader, connects);
  const conhist::TurnedAway turned_away_in_parts =
      conhist::CountNewConnects(reader, connects_in_parts, plan);
  bool same =
      connects.stored_stamp == connects_in_parts.stored_stamp &&
      connects.chart.cells == connects_in_parts.chart.cells &&
      connects.table.record_count == connects_in_parts.table.record_count &&
      conhist::TurnedAwayLines(turned_away) == conhist::TurnedAwayLines(turned_away_in_parts);
  for (size_t i = 0; same && i < connects.table.records.size(); ++i) {
    const conhist::StationRecord& a = connects.table.records[i];
    const conhist::StationRecord& b = connects_in_parts.table.records[i];
    same = a.call_sign == b.call_sign && a.day_counts == b.day_counts &&
           a.hour_counts == b.hour_counts && a.weekday_counts == b.weekday_counts;
  }
  fuzz::Check(same, "conhist counts otherwise in parts");

  kwb::Selection selection;
  common::ScanPlan kwb_line_by_line = kwb::kLogAsItStands;
  kwb_line_by_line.line_by_line = true;
  common::ScanPlan kwb_plan = plan;
  kwb_plan.unfinished = kwb::kLogAsItStands.unfinished;
  const kwb::AllGrids grids = kwb::CountAllEvents(reader, selection, kwb_line_by_line);
  const kwb::AllGrids grids_in_parts = kwb::CountAllEvents(reader, selection, kwb_plan);
  for (size_t i = 0; i < grids.size(); ++i) {
    fuzz::Check(grids[i].cells == grids_in_parts[i].cells, "kwb counts otherwise in parts");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  static const std::string path = (fuzz::ScratchDir() / "msys.log").string();
  fuzz::ExactCopy input(data + 1, size - 1);
  std::string_view text = input.view();
  CheckLineFunctions(text);

  // The stamp as a history file holds it: its first line cut to 24 characters.
  size_t stamp_end = text.find('\n');
  std::string stamp(text.substr(0, stamp_end));
  if (!stamp.empty() && stamp.back() == '\r')
    stamp.pop_back();
  stamp.resize(std::min(stamp.size(), common::kStampWidth));
  std::string_view log =
      stamp_end == std::string_view::npos ? std::string_view{} : text.substr(stamp_end + 1);
  CheckLineFunctions(stamp);

  std::string file = fuzz::BoundaryFiller(data[0], kReaderBuffer);
  file.append(log);
  fuzz::WriteWholeFile(path, file);
  std::vector<std::string_view> model = fuzz::DosTextLines(file);

  const std::string_view text_of_file = std::string_view(file).substr(0, file.find('\x1a'));
  const bool last_unfinished = file.find('\x1a') == std::string::npos && !text_of_file.empty() &&
                               text_of_file.back() != '\n';
  try {
    CheckReader(path, model, log.substr(0, 32));
    CheckResumeScan(path, model, stamp, last_unfinished);
    CheckInParts(path, stamp, data[0], file.size());
  } catch (const platform::RunTimeError& error) {
    fuzz::Fail("run-time error " + std::to_string(error.number) + " at " + error.place);
  }
  return 0;
}
