// Counting the connect lines that the log has gained since the previous run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_parts.h"
#include "conhist/history.h"
#include "platform/text_reader.h"

namespace conhist {

// A station that connected while the table was full: its connects are in the chart only.
struct TurnedAwayStation {
  std::string call_sign;
  std::int64_t connects = 0;
};

struct TurnedAway {
  std::vector<TurnedAwayStation> stations;  // in the order they were first met
  // Connects of further turned-away stations, once the list above is long enough that
  // naming more would not help the sysop.
  std::int64_t other_connects = 0;
};

// Counts one log line into the history when it is a connect line. The chart takes every
// connect whose day and hour it has a cell for; the station's counts take it when the
// line has a call sign and the table has, or can make, a record for it.
void CountLine(std::string_view line, ConnectHistory& history, StationIndex& index,
               TurnedAway& turned_away);

// Passes over the lines of the log that the history has already counted, counts the rest
// and sets the stored stamp from the log's last line long enough to give one (the stamp
// of a very short last line, a stray blank line, say, would make the next run take the
// history for a new one). When no line is counted the stamp stays as it was.
TurnedAway CountNewConnects(platform::TextReader& log, ConnectHistory& history,
                            const common::ScanPlan& plan = {});

// The same count with every connect put straight into the table, one line after another:
// how a table out of call-sign order (only in a damaged history) is counted, and the
// measure of CountNewConnects.
TurnedAway CountConnectsIntoTable(platform::TextReader& log, ConnectHistory& history);

// The console lines that tell the sysop which connects found no room in the table.
std::vector<std::string> TurnedAwayLines(const TurnedAway& turned_away);

}  // namespace conhist
