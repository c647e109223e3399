// The quick overview: one count over every line of the log, shown as it grows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kwb/console_io.h"
#include "platform/text_reader.h"

namespace kwb {

// The counts of one kind of message: bulletins, NTS traffic or private mail.
struct KindCounts {
  std::int32_t in = 0;
  std::int32_t out = 0;
  std::int32_t read = 0;
  std::int32_t killed = 0;
};

struct Overview {
  std::int32_t lines = 0;
  std::string line_date;  // the date of the line counted last
  std::string first_date;
  std::string last_date;  // set once the scan is done
  KindCounts bulletins;
  KindCounts nts;
  KindCounts private_mail;
  std::int32_t attempted_forwards = 0;
  std::int32_t attempted_arrivals = 0;
  std::int32_t messages_in = 0;
  std::int32_t messages_forwarded = 0;
  std::int32_t messages_killed = 0;
  std::int32_t house_cleaning_kills = 0;
  std::int32_t connects = 0;
  std::int32_t disconnects = 0;
};

// How often the summary is drawn while the count runs.
constexpr std::int32_t kOverviewRedrawEvery = 100;

// Adds one log line to the overview.
void CountOverviewLine(Overview& overview, std::string_view line);

// The lines of the summary screen; `high` receives the indexes of the lines shown in high
// intensity.
std::vector<std::string> OverviewScreenLines(const Overview& overview,
                                             std::vector<size_t>* high = nullptr);

// Counts the whole log, drawing the summary every 100 lines on a terminal and at the end,
// then pauses.
void QuickOverview(platform::TextReader& log, RunFlags& flags);

}  // namespace kwb
