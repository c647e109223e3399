// Counting the connect lines that the log has gained since the previous run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_parts.h"
#include "conhist/history.h"
#include "platform/log_blocks.h"
#include "platform/text_file.h"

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
// and sets the stored stamp from the log's last line. This reads one line after another;
// it serves a log that cannot be read in parts.
TurnedAway CountNewConnects(platform::TextReader& log, ConnectHistory& history);

// The same count with the log cut into parts that several threads count at once. Empty
// (and the history untouched) when the parts cannot give exactly what the count one
// line at a time gives: a table out of call-sign order (only in a damaged history) or a
// log of more stations than a part keeps apart. The caller then counts line by line.
std::optional<TurnedAway> CountNewConnectsInParts(const platform::BlockFile& log,
                                                  ConnectHistory& history,
                                                  common::PartPlan plan = {});

// The console lines that tell the sysop which connects found no room in the table.
std::vector<std::string> TurnedAwayLines(const TurnedAway& turned_away);

}  // namespace conhist
