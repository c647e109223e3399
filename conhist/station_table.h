// The stations that have connected: one record each, kept in descending order of call
// sign and closed by the end record, which sorts below every station.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/connect_history.h"

namespace conhist {

// The record and the table are part of the history file's format, in common/.
using common::kCallSignWidth;
using common::kDayHours;
using common::kMonthDays;
using common::kTableRecords;
using common::kWeekDays;
using common::StationRecord;
using common::StationTable;

// The six-character call sign of a connect line: the characters from column 30 up to the
// first "-" or blank or the line's end, padded with blanks.
std::string CallSignOfLine(std::string_view line);

// False for a call sign that no station can have: one that begins with a blank (the log
// line had no call sign) or with a control character. Such a call sign would sort at or
// below the end record, which as read back from the history begins with a blank.
bool IsStationCallSign(std::string_view call_sign);

// The index of the station's record. A station not in the table is inserted in call-sign
// order before the end record; empty when the table has no room left for it.
std::optional<size_t> FindStation(StationTable& table, std::string_view call_sign);

// Finds stations by call sign without searching the table: on a busy log nearly every
// connect is of a station already in it. Rebuilt whenever the table changes.
class StationIndex {
 public:
  explicit StationIndex(const StationTable& table) { Rebuild(table); }
  void Rebuild(const StationTable& table);
  // The place of the station with this call sign, if the table holds it.
  std::optional<size_t> Find(std::string_view call_sign) const;
  // The same for a call sign of six characters given as its bytes, the first highest.
  std::optional<size_t> FindKey(std::uint64_t key) const;

 private:
  static constexpr size_t kSlots = 256;  // more than twice the table, so probes stay short
  static constexpr std::int16_t kNoPlace = -1;
  std::array<std::uint64_t, kSlots> keys_{};
  std::array<std::int16_t, kSlots> places_{};
};

// FindStation through the index, which it keeps up to date with the table.
std::optional<size_t> FindStation(StationTable& table, StationIndex& index,
                                  std::string_view call_sign);

// Adds one connect to a station's counts. A day, hour or weekday outside its table is
// not counted; the others are.
void CountStationConnect(StationRecord& record, int day, int hour, int weekday);

// Adds one to a count; a count that has reached the largest value stays there.
void AddOne(std::int32_t& count);

}  // namespace conhist
