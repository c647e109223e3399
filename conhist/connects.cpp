#include "conhist/connects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "common/log_line.h"

namespace conhist {
namespace {

// The list of turned-away stations stays short whatever the log holds.
constexpr size_t kNamedTurnedAway = 100;

void NoteTurnedAway(TurnedAway& turned_away, std::string_view call_sign) {
  auto& stations = turned_away.stations;
  auto it = std::find_if(stations.begin(), stations.end(),
                         [&](const TurnedAwayStation& s) { return s.call_sign == call_sign; });
  if (it != stations.end()) {
    ++it->connects;
  } else if (stations.size() < kNamedTurnedAway) {
    stations.push_back({std::string(call_sign), 1});
  } else {
    // Beyond the named list, stations are not told apart: the total is what matters.
    ++turned_away.other_connects;
  }
}

// Most log lines are no connect; a look at column 26 passes over them before the full
// keyword test.
bool IsConnectLine(std::string_view line) {
  constexpr size_t kKeywordIndex = 25;
  return line.size() > kKeywordIndex && line[kKeywordIndex] == common::kBbs[0] &&
         common::IsEvent(line, common::kBbs);
}

}  // namespace

void CountLine(std::string_view line, ConnectHistory& history, StationIndex& index,
               TurnedAway& turned_away) {
  if (!IsConnectLine(line))
    return;
  const int day = common::DayOfLine(line);
  const int hour = common::HourOfLine(line);
  const int weekday = common::WeekdayOfLine(line);
  history.chart.Count(day, hour);

  const std::string call_sign = CallSignOfLine(line);
  if (!IsStationCallSign(call_sign))
    return;
  std::optional<size_t> place = FindStation(history.table, index, call_sign);
  if (!place) {
    NoteTurnedAway(turned_away, call_sign);
    return;
  }
  CountStationConnect(history.table.records[*place], day, hour, weekday);
}

TurnedAway CountNewConnects(platform::TextReader& log, ConnectHistory& history) {
  TurnedAway turned_away;
  common::ResumeScan scan(log, history.stored_stamp);
  StationIndex index(history.table);
  std::string_view line;
  // The stamp of the last line long enough to give one. The stamp of a very short last
  // line (a stray blank line, say) would make the next run take the history for a new
  // one and lose it; the stamp of the last line before it serves the next run as well.
  // It is kept in a plain buffer: every line passes here.
  std::array<char, common::kStampWidth> last_stamp{};
  size_t last_stamp_length = 0;
  while (scan.Next(line)) {
    CountLine(line, history, index, turned_away);
    if (line.size() >= kShortestStamp) {
      last_stamp_length = std::min(line.size(), common::kStampWidth);
      std::memcpy(last_stamp.data(), line.data(), last_stamp_length);
    }
  }
  // When no line was handed out, the log is empty or ends with the line that holds the
  // stored stamp: the stamp stays as it was.
  if (last_stamp_length > 0)
    history.stored_stamp.assign(last_stamp.data(), last_stamp_length);
  return turned_away;
}

std::vector<std::string> TurnedAwayLines(const TurnedAway& turned_away) {
  std::vector<std::string> lines;
  if (turned_away.stations.empty())
    return lines;
  lines.push_back("Station table full (" + std::to_string(kTableRecords - 1) +
                  " stations); connects counted in the chart only:");
  for (const TurnedAwayStation& station : turned_away.stations) {
    lines.push_back("  " + station.call_sign + " " + std::to_string(station.connects) +
                    (station.connects == 1 ? " connect" : " connects"));
  }
  if (turned_away.other_connects > 0) {
    lines.push_back("  further new stations " + std::to_string(turned_away.other_connects) +
                    " connects");
  }
  return lines;
}

}  // namespace conhist
