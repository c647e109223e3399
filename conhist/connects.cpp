#include "conhist/connects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "common/log_line.h"
#include "common/log_scan.h"

namespace conhist {
namespace {

// The list of turned-away stations stays short whatever the log holds.
constexpr size_t kNamedTurnedAway = 100;

void NoteTurnedAway(TurnedAway& turned_away, std::string_view call_sign,
                    std::int64_t connects = 1) {
  auto& stations = turned_away.stations;
  auto it = std::find_if(stations.begin(), stations.end(),
                         [&](const TurnedAwayStation& s) { return s.call_sign == call_sign; });
  if (it != stations.end()) {
    it->connects += connects;
  } else if (stations.size() < kNamedTurnedAway) {
    stations.push_back({std::string(call_sign), connects});
  } else {
    // Beyond the named list, stations are not told apart: the total is what matters.
    turned_away.other_connects += connects;
  }
}

constexpr common::KeywordPattern kConnect = common::PatternOf(common::kBbs);

// Most log lines are no connect; a look at column 26 passes over them before the full
// keyword test.
bool IsConnectLine(std::string_view line) {
  constexpr size_t kKeywordIndex = 25;
  return line.size() > kKeywordIndex + 1 && line[kKeywordIndex] == common::kBbs[0] &&
         line[kKeywordIndex + 1] == common::kBbs[1] && common::IsEvent(line, kConnect);
}

// The connects of one station, indexed as in StationRecord.
struct StationConnects {
  std::string call_sign;
  std::array<std::int64_t, kMonthDays> days{};
  std::array<std::int64_t, kDayHours> hours{};
  std::array<std::int64_t, kWeekDays> weekdays{};
  std::int64_t connects = 0;

  void Count(int day, int hour, int weekday) {
    ++connects;
    if (hour >= 0 && hour < static_cast<int>(kDayHours))
      ++hours[static_cast<size_t>(hour)];
    if (weekday >= 1 && weekday <= static_cast<int>(kWeekDays))
      ++weekdays[static_cast<size_t>(weekday - 1)];
    if (day >= 1 && day <= static_cast<int>(kMonthDays))
      ++days[static_cast<size_t>(day - 1)];
  }
  void Add(const StationConnects& other) {
    connects += other.connects;
    for (size_t i = 0; i < days.size(); ++i) days[i] += other.days[i];
    for (size_t i = 0; i < hours.size(); ++i) hours[i] += other.hours[i];
    for (size_t i = 0; i < weekdays.size(); ++i) weekdays[i] += other.weekdays[i];
  }
};

// Call signs of six characters as one number, the key of the tables below; no call sign
// of a connect line is longer.
std::uint64_t KeyOf(std::string_view call_sign) {
  std::uint64_t key = 0;
  for (char c : call_sign) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

// KeyOf(CallSignOfLine(line)), without making the text.
std::uint64_t CallSignKeyOfLine(std::string_view line) {
  const size_t first = common::CallSignColumn(common::kBbs) - 1;
  std::uint64_t key = 0;
  bool ended = false;
  for (size_t i = 0; i < kCallSignWidth; ++i) {
    char c = ' ';
    if (!ended && first + i < line.size()) {
      c = line[first + i];
      ended = c == '-' || c == ' ';
    }
    key = key << 8 | static_cast<unsigned char>(ended ? ' ' : c);
    ended = ended || first + i >= line.size();
  }
  return key;
}

// IsStationCallSign for a key of KeyOf: its first character is above the blank.
bool IsStationKey(std::uint64_t key) {
  return (key >> (8 * (kCallSignWidth - 1)) & 0xff) > static_cast<unsigned char>(' ');
}

// Places in a vector by key, found in a few probes whatever the number of keys (at most
// half the slots, a power of two). The slots are made at the first key, so that empty
// counts cost nothing to copy.
class KeyPlaces {
 public:
  static constexpr std::int32_t kNone = -1;

  explicit KeyPlaces(size_t slots) : slots_(slots) {}

  // The place of `key`; kNone in the slot where it goes, for the caller to fill.
  std::int32_t& PlaceOf(std::uint64_t key) {
    if (places_.empty()) {
      keys_.assign(slots_, 0);
      places_.assign(slots_, kNone);
    }
    size_t slot = FirstSlot(key);
    for (; places_[slot] != kNone; slot = (slot + 1) & (slots_ - 1)) {
      if (keys_[slot] == key)
        return places_[slot];
    }
    keys_[slot] = key;
    return places_[slot];
  }
  std::int32_t Find(std::uint64_t key) const {
    if (places_.empty())
      return kNone;
    for (size_t slot = FirstSlot(key); places_[slot] != kNone; slot = (slot + 1) & (slots_ - 1)) {
      if (keys_[slot] == key)
        return places_[slot];
    }
    return kNone;
  }

 private:
  size_t FirstSlot(std::uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots_ - 1);
  }

  size_t slots_;
  std::vector<std::uint64_t> keys_;
  std::vector<std::int32_t> places_;
};

// True when the stations stand in strictly descending order of call sign, as this
// program keeps them. Then each call sign has one record or none, and a station's first
// connect decides for good whether it has one.
bool TableInOrder(const StationTable& table) {
  for (size_t i = 1; i < table.station_count(); ++i) {
    if (!(table.records[i].call_sign < table.records[i - 1].call_sign))
      return false;
  }
  return true;
}

void AddCount(std::int32_t& count, std::int64_t more) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
  const std::int64_t sum = count + more;
  count = static_cast<std::int32_t>(sum < kLargest ? sum : kLargest);
}

void AddStationConnects(StationRecord& record, const StationConnects& station) {
  for (size_t i = 0; i < kMonthDays; ++i) AddCount(record.day_counts[i], station.days[i]);
  for (size_t i = 0; i < kDayHours; ++i) AddCount(record.hour_counts[i], station.hours[i]);
  for (size_t i = 0; i < kWeekDays; ++i) AddCount(record.weekday_counts[i], station.weekdays[i]);
}

// The connects of stations told apart by key alone, in slots found by a few probes.
// Call signs of connect lines begin with a letter, so no key is 0: 0 marks a free slot.
// At most three quarters of the slots are taken; past that only the sum is kept.
class ConnectsByKey {
 public:
  static constexpr size_t kSlots = 1 << 14;
  static constexpr size_t kMostKeys = kSlots / 4 * 3;

  // Adds one connect of `key`; false (nothing added) when the slots are taken.
  bool Add(std::uint64_t key) {
    if (keys_.empty()) {
      keys_.assign(kSlots, 0);
      connects_.assign(kSlots, 0);
    }
    size_t slot = FirstSlot(key);
    while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (keys_[slot] == 0) {
      if (used_ == kMostKeys)
        return false;
      keys_[slot] = key;
      ++used_;
    }
    ++connects_[slot];
    return true;
  }

  // Calls `each(key, connects)` for every key held.
  template <typename Each>
  void ForEach(Each&& each) const {
    for (size_t slot = 0; slot < keys_.size(); ++slot) {
      if (keys_[slot] != 0)
        each(keys_[slot], connects_[slot]);
    }
  }

 private:
  static size_t FirstSlot(std::uint64_t key) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (kSlots - 1);
  }

  std::vector<std::uint64_t> keys_;
  std::vector<std::int64_t> connects_;
  size_t used_ = 0;
};

// The connect lines of the log, or of one part of it, for a table in call-sign order.
// Whether a station new to the table gets a record depends on the new stations met
// before it: the first `room` of them get one, the next kNamedTurnedAway are named as
// turned away, and the rest are only added up. The counts keep the new stations in the
// order of their first connect, all counts for as many as could still get a record or a
// name, and only the connects of the others, so that the parts, added in order, give
// each station its fate as one count of the whole log would. Where a part could not keep
// what a station's fate needs (a station that got a record earlier, met in a later part
// after too many others), the counts overflow; the stations that the first count found
// to get a record or a name are then known, and a second count keeps exactly those.
class ConnectCounts {
 public:
  ConnectCounts(const StationTable& table, const StationIndex& index)
      : index_(&index),
        old_stations_(table.station_count()),
        room_(kTableRecords - static_cast<size_t>(table.record_count)) {}

  // Most lines are no connect: what every line costs stays small enough to go inline into
  // the scan, and the connects are counted apart.
  void Line(std::string_view line) {
    if (line.size() >= kShortestStamp)
      stamp_.Take(line);
    if (IsConnectLine(line))
      Connect(line);
  }

  void Append(const ConnectCounts& later) {
    chart_.Add(later.chart_);
    stamp_.Append(later.stamp_);
    overflowed_ = overflowed_ || later.overflowed_;
    for (size_t i = 0; i < old_stations_.size(); ++i) old_stations_[i].Add(later.old_stations_[i]);
    further_connects_ += later.further_connects_;
    if (decided_) {
      for (size_t i = 0; i < kept_.size(); ++i) kept_[i].Add(later.kept_[i]);
      return;
    }
    // Stations that the later part could not tell apart may have been met earlier.
    if (later.passed_over_unnamed_ && !kept_.empty())
      overflowed_ = true;
    for (const StationConnects& station : later.kept_) AppendKept(station);
    // A station passed over in the later part may have got a record or a name earlier.
    later.further_.ForEach([&](std::uint64_t key, std::int64_t connects) {
      const std::int32_t kept = kept_places_.Find(key);
      if (kept == KeyPlaces::kNone) {
        further_connects_ += connects;
      } else if (static_cast<size_t>(kept) < room_) {
        overflowed_ = true;  // its counts by day and hour were not kept
      } else {
        kept_[static_cast<size_t>(kept)].connects += connects;
      }
    });
  }

  // True when the parts could not tell every station's fate.
  bool Overflowed() const { return overflowed_; }

  // Empty counts for a second count in parts that keeps the stations these counts found
  // to get a record or a name, and cannot overflow.
  ConnectCounts Decided() const {
    ConnectCounts decided(*this);
    decided.chart_ = {};
    decided.stamp_ = {};
    for (StationConnects& station : decided.old_stations_) station = StationConnects{};
    for (StationConnects& station : decided.kept_) station = StationConnects{station.call_sign};
    decided.further_ = {};
    decided.further_connects_ = 0;
    decided.passed_over_unnamed_ = false;
    decided.overflowed_ = false;
    decided.decided_ = true;
    return decided;
  }

  // Puts the counts into the history: the stations it had first (their places move as
  // new ones go in), then the new ones in the order they were met.
  TurnedAway AddTo(ConnectHistory& history) const {
    common::AddCounts(history.chart, chart_);
    for (size_t place = 0; place < old_stations_.size(); ++place)
      AddStationConnects(history.table.records[place], old_stations_[place]);
    TurnedAway turned_away;
    StationIndex index(history.table);
    for (const StationConnects& station : kept_) {
      if (std::optional<size_t> place = FindStation(history.table, index, station.call_sign)) {
        AddStationConnects(history.table.records[*place], station);
      } else {
        NoteTurnedAway(turned_away, station.call_sign, station.connects);
      }
    }
    // Counted line by line, the stations passed over are those after the named ones.
    turned_away.other_connects += further_connects_;
    further_.ForEach(
        [&](std::uint64_t, std::int64_t connects) { turned_away.other_connects += connects; });
    if (stamp_.taken)
      history.stored_stamp.assign(stamp_.view());
    return turned_away;
  }

 private:
  // Counts a connect line.
  void Connect(std::string_view line) {
    const int day = common::DayOfLine(line);
    const int hour = common::HourOfLine(line);
    chart_.Count(day, hour);
    // The call sign as a number: the text is made only for a station met first.
    const std::uint64_t key = CallSignKeyOfLine(line);
    if (!IsStationKey(key))
      return;
    const int weekday = common::WeekdayOfLine(line);
    if (!old_stations_.empty()) {
      if (std::optional<size_t> place = index_->FindKey(key)) {
        old_stations_[*place].Count(day, hour, weekday);
        return;
      }
    }
    std::int32_t kept = decided_ ? kept_places_.Find(key) : KeepPlaceOf(key, line);
    if (kept != KeyPlaces::kNone) {
      kept_[static_cast<size_t>(kept)].Count(day, hour, weekday);
    } else if (decided_ || !further_.Add(key)) {
      ++further_connects_;
      passed_over_unnamed_ = !decided_;
    }
  }

  // The place of a new station among the kept ones, which it joins while there is room.
  std::int32_t KeepPlaceOf(std::uint64_t key, std::string_view line) {
    std::int32_t& kept = kept_places_.PlaceOf(key);
    if (kept == KeyPlaces::kNone && kept_.size() < room_ + kNamedTurnedAway) {
      kept = static_cast<std::int32_t>(kept_.size());
      kept_.push_back(StationConnects{CallSignOfLine(line)});
    }
    return kept;
  }

  void AppendKept(const StationConnects& station) {
    std::int32_t& kept = kept_places_.PlaceOf(KeyOf(station.call_sign));
    if (kept == KeyPlaces::kNone) {
      if (kept_.size() == room_ + kNamedTurnedAway) {
        further_connects_ += station.connects;
        return;
      }
      kept = static_cast<std::int32_t>(kept_.size());
      kept_.push_back(StationConnects{station.call_sign});
    }
    kept_[static_cast<size_t>(kept)].Add(station);
  }

  const StationIndex* index_;
  common::PartGrid chart_;
  common::StampText stamp_;
  std::vector<StationConnects> old_stations_;  // by place in the table as it was read
  size_t room_;                                // free records in that table
  std::vector<StationConnects> kept_;          // new stations in the order first met
  KeyPlaces kept_places_{512};                 // more than twice the most stations kept
  ConnectsByKey further_;                      // the stations after them
  std::int64_t further_connects_ = 0;          // connects of stations added up only
  bool passed_over_unnamed_ = false;           // a station that further_ had no room for
  bool overflowed_ = false;
  bool decided_ = false;  // kept_ holds the stations with a record or a name, and no more
};
}  // namespace

void CountLine(std::string_view line, ConnectHistory& history, StationIndex& index,
               TurnedAway& turned_away) {
  if (!IsConnectLine(line))
    return;
  const int day = common::DayOfLine(line);
  const int hour = common::HourOfLine(line);
  const int weekday = common::WeekdayOfLine(line);
  history.chart.Count(day, hour);

  const std::string call_sign = CallSignOfLine(line);
  if (!IsStationCallSign(call_sign))
    return;
  std::optional<size_t> place = FindStation(history.table, index, call_sign);
  if (!place) {
    NoteTurnedAway(turned_away, call_sign);
    return;
  }
  CountStationConnect(history.table.records[*place], day, hour, weekday);
}

namespace {

// Each connect straight into the history, line after line.
struct ConnectsIntoTable {
  ConnectHistory* history;
  StationIndex* index;
  TurnedAway* turned_away;
  common::StampText stamp;

  void Line(std::string_view line) {
    CountLine(line, *history, *index, *turned_away);
    if (line.size() >= kShortestStamp)
      stamp.Take(line);
  }
};

}  // namespace

TurnedAway CountConnectsIntoTable(platform::TextReader& log, ConnectHistory& history) {
  TurnedAway turned_away;
  StationIndex index(history.table);
  const ConnectsIntoTable counts = common::ScanLog(
      log, history.stored_stamp, ConnectsIntoTable{&history, &index, &turned_away, {}});
  if (counts.stamp.taken)
    history.stored_stamp.assign(counts.stamp.view());
  return turned_away;
}

TurnedAway CountNewConnects(platform::TextReader& log, ConnectHistory& history,
                            const common::ScanPlan& plan) {
  if (!TableInOrder(history.table))
    return CountConnectsIntoTable(log, history);
  const StationIndex index(history.table);
  const ConnectCounts counts =
      common::ScanLog(log, history.stored_stamp, ConnectCounts(history.table, index), plan);
  return counts.AddTo(history);
}

std::vector<std::string> TurnedAwayLines(const TurnedAway& turned_away) {
  std::vector<std::string> lines;
  if (turned_away.stations.empty())
    return lines;
  lines.push_back("Station table full (" + std::to_string(kTableRecords - 1) +
                  " stations); connects counted in the chart only:");
  for (const TurnedAwayStation& station : turned_away.stations) {
    lines.push_back("  " + station.call_sign + " " + std::to_string(station.connects) +
                    (station.connects == 1 ? " connect" : " connects"));
  }
  if (turned_away.other_connects > 0) {
    lines.push_back("  further new stations " + std::to_string(turned_away.other_connects) +
                    " connects");
  }
  return lines;
}

}  // namespace conhist
