/*
 * Turns the word after "Purge" into a PurgeWord and erases that part of a history held in memory.
 * Nothing is written to the file here, so an erasure lasts only when the caller stores the history
 * afterwards. The stored stamp is left alone, so erased connects are not counted again from a log
 * that still holds them.
 */
#include "conhist/purge.h"

#include "platform/console.h"

namespace conhist {
namespace {

void EraseUsers(StationTable& table) {
  platform::ConsoleStream& console = platform::Console();
  console.Line("ERASING all user data:                                    CALLSIGNS");
  // The progress lines stand before the 25th, 50th and 75th record is emptied.
  for (size_t i = 0; i < kTableRecords; ++i) {
    if (i == 24)
      console.Line("                                                           DAY INFO");
    if (i == 49)
      console.Line("                                                          HOUR INFO");
    if (i == 74)
      console.Line("                                                       WEEKDAY INFO");
    table.records[i] = StationRecord{};
  }
  // The emptied first record now serves as the end record, so an empty table has a count of 1, not
  // 0.
  table.record_count = 1;
}

}  // namespace

PurgeWord ParsePurgeWord(std::string_view word) {
  if (word == "User")
    return PurgeWord::kUser;
  if (word == "Week")
    return PurgeWord::kWeek;
  if (word == "Hour")
    return PurgeWord::kHour;
  if (word == "Chart")
    return PurgeWord::kChart;
  return PurgeWord::kNone;
}

void Purge(PurgeWord word, ConnectHistory& history) {
  platform::ConsoleStream& console = platform::Console();
  console.Line("Purging data from the existing arrays, standby.......");
  console.Line();
  switch (word) {
    case PurgeWord::kUser:
      EraseUsers(history.table);
      break;
    case PurgeWord::kWeek:
      console.Line("ERASING WEEKDAY CONNECT DATA");
      // Call signs, day counts and hour counts stay, so the stations are still listed.
      for (StationRecord& record : history.table.records) record.weekday_counts.fill(0);
      break;
    case PurgeWord::kHour:
      console.Line("ERASING HOURLY CONNECT DATA");
      for (StationRecord& record : history.table.records) record.hour_counts.fill(0);
      break;
    case PurgeWord::kChart:
      console.Line("ERASING CHART INFORMATION");
      history.chart = common::HourGrid{};
      break;
    case PurgeWord::kNone:
      break;
  }
}

}  // namespace conhist
