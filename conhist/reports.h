// The three reports of a run: the chart of all connects, the connect totals by weekday,
// and each station's connects by weekday with the hours it most often connects in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "conhist/history.h"
#include "platform/text_file.h"

namespace conhist {

constexpr size_t kRankedHours = 10;

// The hours in which a station connected most, busiest first; places after the last hour
// with connects stay empty.
struct HourRanking {
  std::array<std::optional<int>, kRankedHours> hours;
};

// Among equal counts the earlier hour ranks first; hours without connects are never
// ranked.
HourRanking RankHours(const std::array<std::int32_t, kDayHours>& hour_counts);

// The line of weekday totals, summed over every record in use.
std::string WeekdayTotalsLine(const StationTable& table);

// The three lines of one station: weekday counts, ranked hours and an empty line.
void WriteStation(platform::FileWriter& out, const StationRecord& record);

void WriteReports(platform::FileWriter& out, const ConnectHistory& history);

}  // namespace conhist
