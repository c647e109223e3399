// The three reports of a run: the chart of all connects, the connect totals by weekday,
// and each station's connects by weekday with the hours it most often connects in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "conhist/history.h"
#include "platform/file_writer.h"

namespace conhist {

// The ranking of a station's likely hours is shared with gridmap, in common/.
using common::HourRanking;
using common::kRankedHours;
using common::RankHours;

// The line of weekday totals, summed over every record in use.
std::string WeekdayTotalsLine(const StationTable& table);

// The three lines of one station: weekday counts, ranked hours and an empty line.
void WriteStation(platform::FileWriter& out, const StationRecord& record);

void WriteReports(platform::FileWriter& out, const ConnectHistory& history);

}  // namespace conhist
