/*
 * Reads a named file into a Source, judging its format by content and not by name. ReadInput takes
 * the first lines with FirstLines, lets KindOfContent choose one of three kinds, rewinds, and
 * hands the same open reader to the function for that kind. Run-time errors from the reading are
 * turned into BadInput with the file's name and a reason, which the caller reports. DefaultInputs
 * and IsMissing serve a run that names no files.
 */
#include "gridmap/inputs.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "common/connect_history.h"
#include "common/forwarding_history.h"
#include "gridmap/kwb_report.h"
#include "platform/file_names.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"

namespace gridmap {
namespace {

// History lines hold up to 768 counts; a detection read must see a whole one.
constexpr size_t kWideLine = 1 << 16;

// Read and reported in this order. The "nothing to draw" message in gridmap.cpp spells out the
// same names, so a change here needs one there.
const char* const kDefaultInputs[] = {"\\msys\\kqtrhist.qvx", "\\msys\\mconhist.qvx", "kwb.dat"};

// Returns fewer than `count` lines for a shorter file and none for an empty one, and leaves the
// reader past what it took.
std::vector<std::string> FirstLines(platform::TextReader& in, size_t count) {
  std::vector<std::string> lines;
  while (lines.size() < count && !in.AtEnd()) lines.push_back(in.ReadLine(kWideLine));
  return lines;
}

// One sign is allowed but needs a digit after it: "-12" passes, "+" and "1.5" do not. The size of
// the number is not checked.
bool IsWholeNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+'))
    text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The words are views into `line`, so they last only as long as the string behind it.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    // Without the cast, bytes of 128 and more would be negative where char is signed and would
    // count as blanks.
    if (static_cast<unsigned char>(line[at]) <= ' ') {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// The second line tells the histories apart: the connect history's record count stands
// alone there, the forwarding history's first grid fills it. A forwarding history cut
// short after its stamp has no second line, and kqtr reads it as zero counts.
std::optional<Kind> KindOfContent(const std::vector<std::string>& lines) {
  // Tested first, because the rule below claims whatever has fewer than two lines.
  if (StartsLikeKwbReport(lines))
    return Kind::kKwbReport;
  if (lines.size() < 2)
    return Kind::kForwardingHistory;
  // "152" alone means a connect history, "0 3 12" a forwarding history, and a blank line neither.
  // Only the first word is tested; a bad count further along is left to the reader of that kind.
  std::vector<std::string_view> words = Words(lines[1]);
  if (words.size() == 1 && IsWholeNumber(words[0]))
    return Kind::kConnectHistory;
  if (words.size() > 1 && IsWholeNumber(words[0]))
    return Kind::kForwardingHistory;
  return std::nullopt;
}

// The stamp comes before the grids in the file, and both calls read on from where the reader
// stands, so their order is fixed.
Source ReadForwarding(platform::TextReader& in, Source source) {
  common::ForwardingHistory history;
  common::ReadForwardingStamp(in, history);
  common::ReadForwardingGrids(in, history);
  source.detail = history.stamp;
  source.grids.push_back(GridOfCounts("Traffic forwarded (NTS)", history.traffic));
  source.grids.push_back(GridOfCounts("Bulletins forwarded", history.bulletin));
  source.grids.push_back(GridOfCounts("Private mail forwarded", history.private_mail));
  return source;
}

Source ReadConnects(platform::TextReader& in, Source source) {
  // The body is read with the header's values and from the place where the header ended.
  const common::ConnectHistoryHeader header = common::ReadConnectHistoryHeader(in);
  const common::ConnectHistory history = common::ReadConnectHistoryBody(in, header);
  source.detail = history.stored_stamp;
  source.grids.push_back(GridOfCounts("Connects by day and hour", history.chart));
  Connects connects;
  connects.weekday_totals = common::WeekdayTotals(history.table);
  // Stations keep the order of the table's records; RankHours works from the same hour counts that
  // are stored beside its result.
  for (size_t i = 0; i < history.table.station_count(); ++i) {
    const common::StationRecord& record = history.table.records[i];
    connects.stations.push_back(Station{record.call_sign, record.day_counts, record.weekday_counts,
                                        record.hour_counts, common::RankHours(record.hour_counts)});
  }
  source.connects = std::move(connects);
  return source;
}

Source ReadKwb(platform::TextReader& in, Source source) {
  KwbReport report = ReadKwbReport(in);
  source.detail = report.range;
  source.grids = std::move(report.grids);
  return source;
}

std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::kForwardingHistory:
      return "forwarding history";
    case Kind::kConnectHistory:
      return "connect history";
    case Kind::kKwbReport:
      return "kwb report";
  }
  return "file";
}

}  // namespace

std::vector<std::string> DefaultInputs() {
  return {std::begin(kDefaultInputs), std::end(kDefaultInputs)};
}

bool IsMissing(const std::string& name) {
  return !platform::NameExists(name);
}

Source ReadInput(const std::string& name) {
  platform::TextReader in;
  if (!in.Open(name))
    throw BadInput{name, std::string("cannot be opened: ") + std::strerror(in.error())};
  // Declared outside the try so that the handlers can tell whether the format was known when the
  // reading failed.
  std::optional<Kind> kind;
  try {
    const std::vector<std::string> lines = FirstLines(in, 4);
    // Must come before KindOfContent, which would take a file without lines for a forwarding
    // history cut short.
    if (lines.empty())
      throw BadInput{name, "empty: no history or report in it"};
    kind = KindOfContent(lines);
    if (!kind)
      throw BadInput{name, "neither a forwarding history, a connect history nor a kwb report"};
    // Detection has used up to four lines, and the readers expect to start at the first.
    in.Rewind();
    Source source{name, *kind, "", {}, std::nullopt};
    switch (*kind) {
      case Kind::kForwardingHistory:
        return ReadForwarding(in, std::move(source));
      case Kind::kConnectHistory:
        return ReadConnects(in, std::move(source));
      case Kind::kKwbReport:
        return ReadKwb(in, std::move(source));
    }
  } catch (const platform::RunTimeError& error) {
    // The owner's reader ends its own run here (error 106 for a count that is not a
    // number, and the like); the page is not drawn from what it would refuse.
    if (kind && error.number == platform::kInvalidNumber)
      throw BadInput{name, "damaged " + KindName(*kind) + " (" + error.place + ")"};
    // A throw from inside this handler leaves the function; the BadInput handler below does not
    // catch it.
    throw BadInput{name, "cannot be read (" + platform::RunTimeErrorReport(error) + ")"};
  } catch (const BadInput& damaged) {
    // The throws above already carry the name. One without it comes from a reader that knows only
    // the reason, and the name and kind are added here.
    if (!damaged.file.empty())
      throw;
    // Relies on `kind` being set: a nameless BadInput thrown before detection ended would
    // dereference an empty optional.
    throw BadInput{name, "damaged " + KindName(*kind) + ": " + damaged.reason};
  }
  // Not reached for the three kinds, as each case returns and both handlers throw.
  return {};
}

}  // namespace gridmap
