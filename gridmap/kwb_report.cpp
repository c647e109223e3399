/*
 * Reads a kwb report line by line, matching its fixed lines exactly and checking its totals
 * against the cells. ReadKwbReport runs ReadSection once per keyword over one shared
 * SectionReader, whose line count runs on across the sections and ends up in the error text.
 * Within a section the day rows must come first, because the column check sums their cells, and
 * the grand total is then checked against the column totals. A mismatch leaves by a thrown
 * BadInput, so a partly read report is never returned.
 */
#include "gridmap/kwb_report.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "common/log_line.h"
#include "platform/text_reader.h"

namespace gridmap {
namespace {

constexpr size_t kRuleWidth = 79;
constexpr int kLastDay = 31;
constexpr Count kFullCell = 100;  // from here on a cell prints as "**"

// The events of the report, in the order kwb writes them.
constexpr std::array<std::string_view, 6> kKeywords = {common::kMsgIn,   common::kMsgFwd,
                                                       common::kMsgRead, common::kMsgKill,
                                                       common::kBbs,     common::kBye};

// The file name stays empty because the readers here see only the open text, not its name.
[[noreturn]] void Damaged(const std::string& reason) {
  throw BadInput{"", reason};
}

// Every hour takes three characters, so the header lines up with the cells of a day row: "    0  1
// 2 " up to "23 ", 3 + 24 * 3 = 75 characters. The blank after 23 belongs to it, since the header
// is compared whole.
std::string HourHeader() {
  std::string header = "   ";
  for (int hour = 0; hour < kHours; ++hour) {
    if (hour < 10)
      header += ' ';
    header += std::to_string(hour) + " ";
  }
  return header;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A whole decimal number, sign allowed; nothing else.
std::optional<Count> Number(std::string_view text) {
  // std::from_chars takes a minus sign but no plus, so the plus is dropped first.
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  Count value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end is compared so that "12x" is refused instead of read as 12; a number too large for
  // Count fails through the error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// Splits at runs of blanks. One bad field empties the whole result, so a caller that checks the
// number of fields catches bad text and a wrong count with the same test.
std::vector<Count> Numbers(std::string_view text) {
  std::vector<Count> numbers;
  while (true) {
    text = Trimmed(text);
    if (text.empty())
      return numbers;
    size_t end = text.find(' ');
    std::optional<Count> number = Number(text.substr(0, end));
    if (!number)
      return {};
    numbers.push_back(*number);
    if (end == std::string_view::npos)
      return numbers;
    text.remove_prefix(end);
  }
}

// Hands out the lines and counts them for the error text. It keeps a reference, so the TextReader
// must outlive it.
class SectionReader {
 public:
  explicit SectionReader(platform::TextReader& in) : in_(in) {}

  std::string Line(const char* what) {
    if (in_.AtEnd())
      Damaged("cut short: " + std::string(what) + " missing");
    // Counted before the read, so that Bad names the line handed out last.
    ++line_number_;
    return in_.ReadLine();
  }

  [[noreturn]] void Bad(const std::string& what) const {
    Damaged("line " + std::to_string(line_number_) + ": " + what);
  }

 private:
  platform::TextReader& in_;
  int line_number_ = 0;
};

// One day row: the day, 24 cells of three characters and the row total.
void ReadDayRow(SectionReader& reader, int day, Grid& grid) {
  std::string line = reader.Line("a day row");
  std::string label = (day < 10 ? " " : "") + std::to_string(day) + " ";
  constexpr size_t kFirstCell = 3;
  // The length check also keeps every substr below inside the line: the last cell ends at 75,
  // where the row total begins.
  if (line.compare(0, label.size(), label) != 0 || line.size() < kFirstCell + 3 * kHours)
    reader.Bad("not the row of day " + std::to_string(day));
  Count known = 0;
  int unsettled = 0;
  for (int hour = 0; hour < kHours; ++hour) {
    std::string_view field = std::string_view(line).substr(kFirstCell + 3 * hour, 3);
    std::optional<Count> count = Number(Trimmed(field.substr(0, 2)));
    // Tested before the number, because "**" gives no number and would otherwise be refused.
    if (field == "** ") {
      grid.at_least[day][hour] = true;
      grid.cells[day][hour] = kFullCell;
      ++unsettled;
    } else if (field[2] == ' ' && count && *count < kFullCell) {
      grid.cells[day][hour] = *count;
      known += *count;
    } else {
      reader.Bad("no count for hour " + std::to_string(hour) + " of day " + std::to_string(day));
    }
  }
  std::optional<Count> total =
      Number(Trimmed(std::string_view(line).substr(kFirstCell + 3 * kHours)));
  if (!total)
    reader.Bad("no row total for day " + std::to_string(day));
  // Each "**" stands for at least 100. With cells adding up to 30 and two "**", a total of 229 is
  // refused and 230 accepted; without any "**" the total must match exactly.
  if (*total - known < kFullCell * unsettled || (unsettled == 0 && *total != known))
    reader.Bad("the row total of day " + std::to_string(day) + " does not add up");
  grid.row_totals[day] = *total;
  // A single "**" of its row is what the row total leaves over.
  if (unsettled == 1) {
    // With 30 known and a total of 135 the cell becomes 105 and loses its mark. Two or more "**"
    // cannot be told apart and stay at 100, marked.
    for (int hour = 0; hour < kHours; ++hour) {
      if (grid.at_least[day][hour]) {
        grid.at_least[day][hour] = false;
        grid.cells[day][hour] = *total - known;
      }
    }
  }
}

// The two staggered lines of column totals: odd hours on the first, even on the second.
void ReadColumnTotals(SectionReader& reader, Grid& grid) {
  for (int parity : {1, 0}) {
    std::vector<Count> totals = Numbers(reader.Line("the column totals"));
    if (totals.size() != kHours / 2)
      reader.Bad("not a line of 12 column totals");
    // The first line fills hours 1, 3 up to 23 and the second 0, 2 up to 22.
    for (int i = 0; i < kHours / 2; ++i) grid.column_totals[2 * i + parity] = totals[i];
  }
  for (int hour = 0; hour < kHours; ++hour) {
    Count least = 0;
    for (int day = 1; day <= kLastDay; ++day) least += grid.cells[day][hour];
    // A cell still marked `at_least` adds only 100 to the sum, so the sum is a lower bound and a
    // larger column total is accepted.
    if (grid.column_totals[hour] < least)
      reader.Bad("the column total of hour " + std::to_string(hour) + " does not add up");
  }
}

void ReadGrandTotal(SectionReader& reader, std::string_view keyword, Grid& grid) {
  std::string line = reader.Line("the grand total");
  const std::string prefix = "Grand Total " + std::string(keyword) + "... ";
  std::optional<Count> total;
  if (line.compare(0, prefix.size(), prefix) == 0)
    total = Number(std::string_view(line).substr(prefix.size()));
  if (!total)
    reader.Bad("not the grand total of " + std::string(keyword));
  Count sum = 0;
  for (Count column : grid.column_totals) sum += column;
  if (*total != sum)
    reader.Bad("the grand total does not add up");
  grid.grand_total = *total;
}

// The calls follow the order of the lines in the file, so none can be moved. `range` is handed
// back separately because it belongs to the report and not to the grid.
Grid ReadSection(SectionReader& reader, std::string_view keyword, std::string& range) {
  Grid grid;
  grid.title = reader.Line("a title");
  range = reader.Line("the range line");
  if (reader.Line("the hour header") != HourHeader())
    reader.Bad("not the hour header");
  if (reader.Line("the rule") != std::string(kRuleWidth, '-'))
    reader.Bad("not the rule under the hour header");
  for (int day = 1; day <= kLastDay; ++day) ReadDayRow(reader, day, grid);
  ReadColumnTotals(reader, grid);
  ReadGrandTotal(reader, keyword, grid);
  if (reader.Line("the closing rule") != std::string(kRuleWidth, '=') + '\f')
    reader.Bad("not the closing rule of a grid");
  return grid;
}

}  // namespace

bool StartsLikeKwbReport(const std::vector<std::string>& first_lines) {
  // The size is tested first, so that a file of fewer than four lines is not indexed past its end.
  return first_lines.size() >= 4 && first_lines[2] == HourHeader() &&
         first_lines[3] == std::string(kRuleWidth, '-');
}

KwbReport ReadKwbReport(platform::TextReader& in) {
  KwbReport report;
  SectionReader reader(in);
  for (std::string_view keyword : kKeywords) {
    std::string range;
    report.grids.push_back(ReadSection(reader, keyword, range));
    // Each section repeats the range line, and the one of the last section is kept.
    report.range = range;
  }
  return report;
}

}  // namespace gridmap
