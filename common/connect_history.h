// The connect history file "mconhist.qvx": the resumption stamp, the record count, the
// chart of all connects and one line for each record in use. conhist keeps it; gridmap
// draws it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/hour_grid.h"
#include "platform/file_writer.h"
#include "platform/text_reader.h"

namespace common {

constexpr char kConnectHistoryFile[] = "mconhist.qvx";

constexpr size_t kCallSignWidth = 6;
constexpr size_t kMonthDays = 31;
constexpr size_t kDayHours = 24;
constexpr size_t kWeekDays = 7;
constexpr size_t kTableRecords = 100;

// A stored stamp of three characters or fewer ("0" for a new history) says that no log
// has been read into the history, so nothing after its first two lines is read.
constexpr size_t kShortestConnectStamp = 4;

struct StationRecord {
  std::string call_sign;  // six characters, padded with blanks; empty for a new end record
  std::array<std::int32_t, kMonthDays> day_counts{};     // day 1 at index 0
  std::array<std::int32_t, kDayHours> hour_counts{};     // hour 0 at index 0
  std::array<std::int32_t, kWeekDays> weekday_counts{};  // Sunday at index 0
};

// The stations that have connected, in descending order of call sign and closed by the
// end record, which sorts below every station.
struct StationTable {
  std::array<StationRecord, kTableRecords> records;
  // Records 0 .. record_count - 1 are in use; the last of them is the end record.
  std::int16_t record_count = 1;

  // The stations, that is the records in use without the end record.
  size_t station_count() const { return static_cast<size_t>(record_count) - 1; }
};

struct ConnectHistory {
  std::string stored_stamp{"0"};
  HourGrid chart;
  StationTable table;
};

// The first two lines of a history file: the stored stamp and the record count.
struct ConnectHistoryHeader {
  std::string stored_stamp;
  std::int32_t record_count = 0;
};

ConnectHistoryHeader ReadConnectHistoryHeader(platform::TextReader& in);

// Builds the history from its header and, when the stamp shows that a log has been read
// before, from the chart and the records that follow it. A header that cannot stand for
// a history conhist wrote ends the run with error 106, before anything is changed.
ConnectHistory ReadConnectHistoryBody(platform::TextReader& in, const ConnectHistoryHeader& header);

// Writes the whole history in the layout that the two readers above read.
void WriteConnectHistory(platform::FileWriter& out, const ConnectHistory& history);

constexpr size_t kRankedHours = 10;

// The hours in which a station connected most, busiest first; places after the last hour
// with connects stay empty.
struct HourRanking {
  std::array<std::optional<int>, kRankedHours> hours;
};

// Among equal counts the earlier hour ranks first; hours without connects are never
// ranked.
HourRanking RankHours(const std::array<std::int32_t, kDayHours>& hour_counts);

// The connects of each weekday, Sunday first, summed over every record in use (the end
// record included). 64-bit sums: a hundred counts near the 32-bit limit must not wrap.
std::array<std::int64_t, kWeekDays> WeekdayTotals(const StationTable& table);

}  // namespace common
