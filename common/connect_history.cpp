#include "common/connect_history.h"

#include <algorithm>
#include <string_view>

#include "common/log_line.h"
#include "platform/file_writer.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"
#include "platform/whole_number.h"

namespace common {
namespace {

// History lines are far shorter than this; a longer one can only be damage.
constexpr size_t kHistoryLineWidth = 1 << 16;

[[noreturn]] void ThrowDamaged(const std::string& what) {
  throw platform::RunTimeError{platform::kInvalidNumber,
                               std::string("read ") + kConnectHistoryFile + ", " + what};
}

// Reads the record lines after the chart. A record's call sign is the first six
// characters of its line, and its 62 counts follow them; like every number of the file
// they pass over blanks and line ends, so a short line takes its counts from the next.
// The text reader cannot take six characters and leave the rest of the line for the
// numbers, so the lines are read whole and their numbers taken from them here.
class RecordReader {
 public:
  explicit RecordReader(platform::TextReader& in) : in_(in) {}

  // Starts the next record line and returns its first six characters.
  std::string StartRecord() {
    in_.ReadLine(line_, kHistoryLineWidth);
    position_ = std::min(line_.size(), kCallSignWidth);
    return line_.substr(0, position_);
  }

  // The next number, read by the same rules as platform::TextReader::ReadNumber.
  std::int32_t Number() {
    while (true) {
      while (position_ < line_.size() && static_cast<unsigned char>(line_[position_]) <= ' ') {
        ++position_;
      }
      if (position_ < line_.size())
        break;
      if (in_.AtEnd())
        return 0;
      in_.ReadLine(line_, kHistoryLineWidth);
      position_ = 0;
    }
    size_t end = position_;
    while (end < line_.size() && static_cast<unsigned char>(line_[end]) > ' ') ++end;
    std::string_view token(line_.data() + position_, end - position_);
    position_ = end;
    const std::optional<std::int32_t> value = platform::ParseWholeNumber(token);
    if (!value)
      throw platform::RunTimeError{platform::kInvalidNumber, "read number " + in_.name()};
    return *value;
  }

 private:
  platform::TextReader& in_;
  std::string line_;
  size_t position_ = 0;
};

template <size_t N>
void ReadCounts(RecordReader& reader, std::array<std::int32_t, N>& counts) {
  for (std::int32_t& count : counts) count = reader.Number();
}

template <size_t N>
void AppendCounts(std::string& line, const std::array<std::int32_t, N>& counts) {
  for (std::int32_t count : counts) {
    line += std::to_string(count);
    line += ' ';
  }
}

}  // namespace

ConnectHistoryHeader ReadConnectHistoryHeader(platform::TextReader& in) {
  ConnectHistoryHeader header;
  in.ReadLine(header.stored_stamp, kStampWidth);
  header.record_count = in.ReadNumber();
  in.SkipLine();
  return header;
}

ConnectHistory ReadConnectHistoryBody(platform::TextReader& in,
                                      const ConnectHistoryHeader& header) {
  ConnectHistory history;
  history.stored_stamp = header.stored_stamp;
  const std::string count_text = std::to_string(header.record_count);
  if (header.stored_stamp.size() < kShortestConnectStamp) {
    // Nothing but the header was written: a new history, or the empty file that a run
    // creates before it has read a log. A count above one means that records were lost.
    if (header.record_count > 1) {
      ThrowDamaged("line 1 too short for " + count_text + " records");
    }
    return history;
  }
  if (header.record_count < 1 || header.record_count > static_cast<int>(kTableRecords)) {
    ThrowDamaged("record count " + count_text + " outside 1 to " + std::to_string(kTableRecords));
  }

  common::ReadHourGrid(in, history.chart);
  in.SkipLine();
  RecordReader reader(in);
  history.table.record_count = static_cast<std::int16_t>(header.record_count);
  for (int i = 0; i < header.record_count; ++i) {
    StationRecord& record = history.table.records[static_cast<size_t>(i)];
    record.call_sign = reader.StartRecord();
    ReadCounts(reader, record.day_counts);
    ReadCounts(reader, record.hour_counts);
    ReadCounts(reader, record.weekday_counts);
  }
  return history;
}

void WriteConnectHistory(platform::FileWriter& out, const ConnectHistory& history) {
  out.WriteLine(history.stored_stamp);
  out.WriteLine(std::to_string(history.table.record_count));
  common::WriteHourGrid(out, history.chart);
  std::string line;
  for (int i = 0; i < history.table.record_count; ++i) {
    const StationRecord& record = history.table.records[static_cast<size_t>(i)];
    line = record.call_sign;
    // The reader takes the first six characters of a record line as its call sign. A
    // shorter one, which only a damaged history gives, is filled out with blanks, or the
    // next run would read counts as the call sign and the next line's call sign as a
    // count (error 106). The end record as created, without a call sign, keeps its line.
    const bool end_as_created = i == history.table.record_count - 1 && line.empty();
    if (!end_as_created && line.size() < kCallSignWidth)
      line.resize(kCallSignWidth, ' ');
    line += ' ';
    AppendCounts(line, record.day_counts);
    AppendCounts(line, record.hour_counts);
    AppendCounts(line, record.weekday_counts);
    out.WriteLine(line);
  }
}

HourRanking RankHours(const std::array<std::int32_t, kDayHours>& hour_counts) {
  HourRanking ranking;
  std::array<std::int32_t, kDayHours> left = hour_counts;
  for (std::optional<int>& place : ranking.hours) {
    std::optional<size_t> busiest;
    for (size_t hour = 0; hour < kDayHours; ++hour) {
      if (left[hour] > 0 && (!busiest || left[hour] > left[*busiest]))
        busiest = hour;
    }
    if (!busiest)
      break;
    place = static_cast<int>(*busiest);
    left[*busiest] = 0;
  }
  return ranking;
}

std::array<std::int64_t, kWeekDays> WeekdayTotals(const StationTable& table) {
  std::array<std::int64_t, kWeekDays> totals{};
  for (int i = 0; i < table.record_count; ++i) {
    const StationRecord& record = table.records[static_cast<size_t>(i)];
    for (size_t day = 0; day < kWeekDays; ++day) totals[day] += record.weekday_counts[day];
  }
  return totals;
}

}  // namespace common
