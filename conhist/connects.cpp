#include "conhist/connects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "common/log_line.h"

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

// The connects of one station in one part of the log, indexed as in StationRecord.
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

// The connect lines of one part of the log. Whether a new station finds room in the table
// depends on the stations met before it, so the stations are kept in the order of their
// first connect and go into the table in that order at the end.
class ConnectCounts {
 public:
  // A station's fate is decided at its first connect, and the table holds 99 stations:
  // a log with more stations than this is counted line by line, so that the memory a part
  // takes stays bounded.
  static constexpr size_t kMostStations = 512;

  void Line(std::string_view line) {
    if (line.size() >= kShortestStamp)
      stamp_.Take(line);
    if (!IsConnectLine(line))
      return;
    const int day = common::DayOfLine(line);
    const int hour = common::HourOfLine(line);
    chart_.Count(day, hour);
    const std::string call_sign = CallSignOfLine(line);
    if (!IsStationCallSign(call_sign))
      return;
    if (StationConnects* station = Find(call_sign))
      station->Count(day, hour, common::WeekdayOfLine(line));
  }

  void Append(const ConnectCounts& later) {
    chart_.Add(later.chart_);
    stamp_.Append(later.stamp_);
    too_many_ = too_many_ || later.too_many_;
    for (const StationConnects& station : later.stations_) {
      if (StationConnects* here = Find(station.call_sign))
        here->Add(station);
    }
  }

  bool too_many() const { return too_many_; }
  const common::PartGrid& chart() const { return chart_; }
  const common::StampText& stamp() const { return stamp_; }
  const std::vector<StationConnects>& stations() const { return stations_; }

 private:
  static constexpr size_t kSlots = 2 * kMostStations;  // a power of two
  static constexpr std::int16_t kNoStation = -1;

  // The station's counts, added when it is new; nullptr when there is no more room.
  StationConnects* Find(const std::string& call_sign) {
    if (slots_.empty())
      slots_.assign(kSlots, kNoStation);
    std::uint64_t key = 0;
    for (char c : call_sign) key = key << 8 | static_cast<unsigned char>(c);
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 54) % kSlots;
    for (; slots_[slot] != kNoStation; slot = (slot + 1) % kSlots) {
      StationConnects& station = stations_[static_cast<size_t>(slots_[slot])];
      if (station.call_sign == call_sign)
        return &station;
    }
    if (stations_.size() == kMostStations) {
      too_many_ = true;
      return nullptr;
    }
    slots_[slot] = static_cast<std::int16_t>(stations_.size());
    stations_.push_back(StationConnects{call_sign});
    return &stations_.back();
  }

  common::PartGrid chart_;
  common::StampText stamp_;
  std::vector<StationConnects> stations_;  // in the order of their first connect
  std::vector<std::int16_t> slots_;        // places in stations_ by call sign
  bool too_many_ = false;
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

TurnedAway CountNewConnects(platform::TextReader& log, ConnectHistory& history) {
  TurnedAway turned_away;
  common::ResumeScan scan(log, history.stored_stamp);
  StationIndex index(history.table);
  std::string_view line;
  // The stamp of the last line long enough to give one. The stamp of a very short last
  // line (a stray blank line, say) would make the next run take the history for a new
  // one and lose it; the stamp of the last line before it serves the next run as well.
  // It is kept in a plain buffer: every line passes here.
  std::array<char, common::kStampWidth> last_stamp{};
  size_t last_stamp_length = 0;
  while (scan.Next(line)) {
    CountLine(line, history, index, turned_away);
    if (line.size() >= kShortestStamp) {
      last_stamp_length = std::min(line.size(), common::kStampWidth);
      std::memcpy(last_stamp.data(), line.data(), last_stamp_length);
    }
  }
  // When no line was handed out, the log is empty or ends with the line that holds the
  // stored stamp: the stamp stays as it was.
  if (last_stamp_length > 0)
    history.stored_stamp.assign(last_stamp.data(), last_stamp_length);
  return turned_away;
}

std::optional<TurnedAway> CountNewConnectsInParts(const platform::BlockFile& log,
                                                  ConnectHistory& history, common::PartPlan plan) {
  if (!TableInOrder(history.table))
    return std::nullopt;
  const ConnectCounts counts =
      common::CountInParts(log, history.stored_stamp, ConnectCounts{}, plan);
  if (counts.too_many())
    return std::nullopt;
  common::AddCounts(history.chart, counts.chart());
  TurnedAway turned_away;
  StationIndex index(history.table);
  for (const StationConnects& station : counts.stations()) {
    if (std::optional<size_t> place = FindStation(history.table, index, station.call_sign)) {
      AddStationConnects(history.table.records[*place], station);
    } else {
      NoteTurnedAway(turned_away, station.call_sign, station.connects);
    }
  }
  if (counts.stamp().taken)
    history.stored_stamp.assign(counts.stamp().view());
  return turned_away;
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
