/*
 * Reads the whole log in one pass and shows a summary screen with the line count, the dates, the
 * event totals and a table by kind of message. CountOverviewLine does the work for one line,
 * GrowingOverview calls it for each line of the scan and redraws the screen on a terminal, and
 * QuickOverview fills in the last date and draws the final state. The selection plays no part, so
 * the figures cover all dates and kinds. Lines must arrive in log order, because the dates depend
 * on it.
 */
#include "kwb/overview.h"

#include "common/log_line.h"
#include "common/log_scan.h"
#include "kwb/log_scan.h"
#include "kwb/selection.h"
#include "kwb/text_format.h"
#include "platform/console.h"
#include "platform/text_reader.h"

namespace kwb {
namespace {

// Refused messages are told by the marker without its closing bracket.
constexpr std::string_view kRefusedMark = "(REJ";
constexpr std::string_view kHouseCleaningMark = "HClean";

// The month comes first, from column 5; in "Dec 03" the day then falls on column 9, where the
// grids read it too.
std::string DateOfLine(std::string_view line) {
  return std::string(Columns(line, 5, kDateWidth));
}

bool Holds(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

// `kind_counts` is null for a line of none of the three kinds, which then adds to the totals
// alone. A refused message counts as an attempt instead of as forwarded or arrived. A kill by
// house cleaning is counted twice on purpose: in all kills and in its own figure.
void CountEventOfLine(Overview& overview, std::string_view line, KindCounts* kind_counts) {
  using common::IsEvent;
  if (IsEvent(line, common::kMsgFwd)) {
    ++(Holds(line, kRefusedMark) ? overview.attempted_forwards : overview.messages_forwarded);
  } else if (IsEvent(line, common::kMsgIn)) {
    ++(Holds(line, kRefusedMark) ? overview.attempted_arrivals : overview.messages_in);
  } else if (IsEvent(line, common::kMsgKill)) {
    ++overview.messages_killed;
    if (kind_counts)
      ++kind_counts->killed;
    if (Holds(line, kHouseCleaningMark))
      ++overview.house_cleaning_kills;
  } else if (IsEvent(line, common::kBbs)) {
    ++overview.connects;
  } else if (IsEvent(line, common::kBye)) {
    ++overview.disconnects;
  }
}

// Kills are left out because CountEventOfLine has already added them to the same counts. The
// refused marker is not looked at here: a refused bulletin arrival raises the bulletins' "# in"
// and the attempts, but not the total of messages in.
void CountByKind(KindCounts& counts, std::string_view line) {
  if (common::IsEvent(line, common::kMsgIn)) {
    ++counts.in;
  } else if (common::IsEvent(line, common::kMsgFwd)) {
    ++counts.out;
  } else if (common::IsEvent(line, common::kMsgRead)) {
    ++counts.read;
  }
}

std::string KindRow(std::string_view label, std::int32_t bulletins, std::int32_t nts,
                    std::int32_t private_mail) {
  return std::string(label) + RightAligned(bulletins, 4) + "                   " +
         std::string(label) + RightAligned(nts, 3) + "             " + std::string(label) +
         RightAligned(private_mail, 4);
}

void DrawSummary(const Overview& overview) {
  std::vector<size_t> high;
  std::vector<std::string> lines = OverviewScreenLines(overview, &high);
  auto& console = platform::Console();
  console.ClearScreen();
  // Walks through `high` in step with the lines, so its indexes must be in ascending order; one
  // out of order would never match and would hold up those after it.
  size_t next_high = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (next_high < high.size() && high[next_high] == i) {
      HighLine(lines[i]);
      ++next_high;
    } else {
      console.Line(lines[i]);
    }
  }
}

}  // namespace

// The line is counted before the test for 1, so the first line sets first_date and later ones
// leave it alone. line_date is overwritten each time and ends as the date of the last line.
void CountOverviewLine(Overview& overview, std::string_view line) {
  ++overview.lines;
  overview.line_date = DateOfLine(line);
  if (overview.lines == 1)
    overview.first_date = overview.line_date;
  KindCounts* kind_counts = common::OfKind(common::MessageKind(line), overview.bulletins,
                                           overview.nts, overview.private_mail);
  CountEventOfLine(overview, line, kind_counts);
  if (kind_counts)
    CountByKind(*kind_counts, line);
}

std::vector<std::string> OverviewScreenLines(const Overview& overview, std::vector<size_t>* high) {
  const Overview& o = overview;
  std::vector<std::string> lines = {
      "",
      "Number of Lines in Log:" + std::to_string(o.lines) +
          "                         Line date:" + o.line_date,
      "",
      "First date in Log file:" + o.first_date,
      "",
      "Last date in Log file:" + o.last_date,
      "",
      "",
      "Bulletins                           NTS                     Private",
      std::string(68, '-'),
      KindRow("# in     ", o.bulletins.in, o.nts.in, o.private_mail.in),
      KindRow("# out    ", o.bulletins.out, o.nts.out, o.private_mail.out),
      KindRow("# read   ", o.bulletins.read, o.nts.read, o.private_mail.read),
      KindRow("# killed ", o.bulletins.killed, o.nts.killed, o.private_mail.killed),
      "",
      "Rejects",
      "  Attempted FWD " + RightAligned(o.attempted_forwards, 4) +
          "                     TOTAL msgs in...... " + RightAligned(o.messages_in, 4),
      "  Attempted IN  " + RightAligned(o.attempted_arrivals, 4) +
          "                     TOTAL msgs fwd..... " + RightAligned(o.messages_forwarded, 4),
      "                                         TOTAL msgs killed.. " +
          RightAligned(o.messages_killed, 4),
      "                          TOTAL killed by HouseCleaning..... " +
          RightAligned(o.house_cleaning_kills, 4),
      "",
      "Number of Connects " + std::to_string(o.connects),
      "Number of Bye      " + std::to_string(o.disconnects),
  };
  // These are indexes into the list above, counted from 0 with the empty lines included. A line
  // added or removed before "Rejects" means changing them. A caller that needs only the text
  // passes null.
  if (high)
    *high = {8, 15};  // the column heads and "Rejects"
  return lines;
}

namespace {

// The overview as it grows, redrawn every 100 lines on a terminal. The redraws show a
// person the count as it grows; off a terminal they would only pile up copies of the
// summary, so there it is printed once, when the count is done. The lines are counted in
// order, one after another, for the redraws and the dates of the first and last line.
struct GrowingOverview {
  // Unlike the counters of the grids and the NTS report, this one has no Append, as it cannot be
  // put together from parts.
  Overview overview;
  bool redraw = false;

  void Line(std::string_view line) {
    CountOverviewLine(overview, line);
    // With a step of 100, a log of 250 lines is drawn at 100 and 200, and QuickOverview draws the
    // full count at the end. last_date is not yet set during these redraws; only line_date moves.
    if (redraw && overview.lines % kOverviewRedrawEvery == 0)
      DrawSummary(overview);
  }
};

}  // namespace

void QuickOverview(platform::TextReader& log, RunFlags& flags) {
  platform::Console().ClearScreen();
  GrowingOverview growing;
  growing.redraw = platform::OutputIsTerminal();
  Overview overview = common::ScanLog(log, common::kNoStamp, growing, kLogAsItStands).overview;
  // The date of the line counted last is the log's last date.
  overview.last_date = overview.line_date;
  DrawSummary(overview);
  PagePause(flags);
}

}  // namespace kwb
