// The connect history file "mconhist.qvx": the resumption stamp, the record count, the
// chart of all connects and one line for each record in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/hour_grid.h"
#include "conhist/station_table.h"
#include "platform/text_file.h"

namespace conhist {

constexpr char kHistoryFile[] = "mconhist.qvx";

// A stored stamp of three characters or fewer ("0" for a new history) says that no log
// has been read into the history, so nothing after its first two lines is read.
constexpr size_t kShortestStamp = 4;

struct ConnectHistory {
  std::string stored_stamp{"0"};
  common::HourGrid chart;
  StationTable table;
};

// The first two lines of a history file: the stored stamp and the record count.
struct HistoryHeader {
  std::string stored_stamp;
  std::int32_t record_count = 0;
};

HistoryHeader ReadHistoryHeader(platform::TextReader& in);

// Builds the history from its header and, when the stamp shows that a log has been read
// before, from the chart and the records that follow it. A header that cannot stand for
// a history this program wrote ends the run with error 106, before anything is changed.
ConnectHistory ReadHistoryBody(platform::TextReader& in, const HistoryHeader& header);

// Writes the whole history in the layout that ReadHistoryHeader and ReadHistoryBody read.
void WriteHistory(platform::FileWriter& out, const ConnectHistory& history);

}  // namespace conhist
