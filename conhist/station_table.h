// The stations that have connected: one record each, kept in descending order of call
// sign and closed by the end record, which sorts below every station.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace conhist {

constexpr size_t kCallSignWidth = 6;
constexpr size_t kMonthDays = 31;
constexpr size_t kDayHours = 24;
constexpr size_t kWeekDays = 7;
constexpr size_t kTableRecords = 100;

struct StationRecord {
  std::string call_sign;  // six characters, padded with blanks; empty for a new end record
  std::array<std::int32_t, kMonthDays> day_counts{};     // day 1 at index 0
  std::array<std::int32_t, kDayHours> hour_counts{};     // hour 0 at index 0
  std::array<std::int32_t, kWeekDays> weekday_counts{};  // Sunday at index 0
};

struct StationTable {
  std::array<StationRecord, kTableRecords> records;
  // Records 0 .. record_count - 1 are in use; the last of them is the end record.
  std::int16_t record_count = 1;

  const StationRecord& end_record() const { return records[record_count - 1]; }
  // The stations, that is the records in use without the end record.
  size_t station_count() const { return static_cast<size_t>(record_count) - 1; }
};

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
