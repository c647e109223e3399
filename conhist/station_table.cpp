#include "conhist/station_table.h"

#include <limits>

#include "common/log_line.h"

namespace conhist {

std::string CallSignOfLine(std::string_view line) {
  const size_t first = common::CallSignColumn(common::kBbs) - 1;
  std::array<char, kCallSignWidth> call_sign;
  call_sign.fill(' ');
  for (size_t i = 0; i < kCallSignWidth && first + i < line.size(); ++i) {
    const char c = line[first + i];
    if (c == '-' || c == ' ')
      break;
    call_sign[i] = c;
  }
  return std::string(call_sign.data(), call_sign.size());
}

bool IsStationCallSign(std::string_view call_sign) {
  return !call_sign.empty() && static_cast<unsigned char>(call_sign[0]) > ' ';
}

std::optional<size_t> FindStation(StationTable& table, std::string_view call_sign) {
  // The search never passes the end record, whatever a damaged history put into its call
  // sign: a new station always goes in before it.
  size_t place = 0;
  const size_t stations = table.station_count();
  while (place < stations && call_sign < table.records[place].call_sign) ++place;
  if (place < stations && call_sign == table.records[place].call_sign)
    return place;
  if (static_cast<size_t>(table.record_count) == kTableRecords)
    return std::nullopt;

  for (size_t i = static_cast<size_t>(table.record_count); i > place; --i) {
    table.records[i] = std::move(table.records[i - 1]);
  }
  table.records[place] = StationRecord{};
  table.records[place].call_sign = std::string(call_sign);
  ++table.record_count;
  return place;
}

namespace {

std::uint64_t CallSignKey(std::string_view call_sign) {
  std::uint64_t key = 0;
  for (char c : call_sign) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

size_t FirstSlot(std::uint64_t key) {
  // Fibonacci hashing: the top bits of the product spread call signs that differ in one
  // letter over the slots.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 56);
}

}  // namespace

void StationIndex::Rebuild(const StationTable& table) {
  places_.fill(kNoPlace);
  for (size_t place = 0; place < table.station_count(); ++place) {
    const std::string& call_sign = table.records[place].call_sign;
    // Only six-character call signs can equal one taken from a log line.
    if (call_sign.size() != kCallSignWidth)
      continue;
    const std::uint64_t key = CallSignKey(call_sign);
    size_t slot = FirstSlot(key);
    while (places_[slot] != kNoPlace && keys_[slot] != key) slot = (slot + 1) % kSlots;
    // Of two records with one call sign (only in a damaged history), the first is found,
    // as the search through the table would find it.
    if (places_[slot] != kNoPlace)
      continue;
    keys_[slot] = key;
    places_[slot] = static_cast<std::int16_t>(place);
  }
}

std::optional<size_t> StationIndex::Find(std::string_view call_sign) const {
  if (call_sign.size() != kCallSignWidth)
    return std::nullopt;
  return FindKey(CallSignKey(call_sign));
}

std::optional<size_t> StationIndex::FindKey(std::uint64_t key) const {
  for (size_t slot = FirstSlot(key); places_[slot] != kNoPlace; slot = (slot + 1) % kSlots) {
    if (keys_[slot] == key)
      return static_cast<size_t>(places_[slot]);
  }
  return std::nullopt;
}

std::optional<size_t> FindStation(StationTable& table, StationIndex& index,
                                  std::string_view call_sign) {
  if (std::optional<size_t> place = index.Find(call_sign))
    return place;
  const std::int16_t count_before = table.record_count;
  std::optional<size_t> place = FindStation(table, call_sign);
  // An inserted record moves the ones after it, so their places in the index are stale.
  if (table.record_count != count_before)
    index.Rebuild(table);
  return place;
}

void AddOne(std::int32_t& count) {
  if (count < std::numeric_limits<std::int32_t>::max())
    ++count;
}

void CountStationConnect(StationRecord& record, int day, int hour, int weekday) {
  if (hour >= 0 && hour < static_cast<int>(kDayHours)) {
    AddOne(record.hour_counts[static_cast<size_t>(hour)]);
  }
  if (weekday >= 1 && weekday <= static_cast<int>(kWeekDays)) {
    AddOne(record.weekday_counts[static_cast<size_t>(weekday - 1)]);
  }
  if (day >= 1 && day <= static_cast<int>(kMonthDays)) {
    AddOne(record.day_counts[static_cast<size_t>(day - 1)]);
  }
}

}  // namespace conhist
