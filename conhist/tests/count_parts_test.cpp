// The connects counted in parts against the count one line at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tests/hostile_log.h"
#include "conhist/connects.h"
#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace conhist {
namespace {

// Connects of `stations` stations, QAAAA upwards, each `times` times over the log.
std::string ManyStations(int stations, int times) {
  // The number is written in base 26 with the lowest digit first: 1 gives QBAAA and 27 gives
  // QBBAA. Calls stay distinct up to 26^4 stations. The suffix changes with each round, so a
  // station must be recognised without it.
  std::string log;
  for (int t = 0; t < times; ++t) {
    for (int s = 0; s < stations; ++s) {
      std::string call = "Q";
      for (int n = s, i = 0; i < 4; ++i, n /= 26) call += static_cast<char>('A' + n % 26);
      log += "Sun Jun " + std::to_string(10 + t % 20) + " 1" + std::to_string(s % 10) +
             ":00:00 1991 BBS " + call + "-" + std::to_string(t) + "\r\n";
    }
  }
  return log;
}

// Builds a table in the descending order that counting expects. For 3 stations the records are
// QB002, QB001 and QB000, each padded to six characters, and the hour count makes them
// distinguishable. The record count is one higher for the end record, which keeps its default
// values.
ConnectHistory WithStations(int count) {
  ConnectHistory history;
  for (int s = count - 1; s >= 0; --s) {
    std::string call = "QB" + std::to_string(1000 + s).substr(1) + " ";
    StationRecord record;
    record.call_sign = call;
    record.hour_counts[3] = s;
    history.table.records[static_cast<size_t>(count - 1 - s)] = record;
  }
  history.table.record_count = static_cast<std::int16_t>(count + 1);
  return history;
}

// Compares the whole array, places after the end record included, so leftovers there count as a
// difference too. A failed ASSERT leaves only this function; the calling test goes on.
void ExpectSameHistory(const ConnectHistory& a, const ConnectHistory& b) {
  EXPECT_EQ(a.stored_stamp, b.stored_stamp);
  EXPECT_EQ(a.chart.cells, b.chart.cells);
  ASSERT_EQ(a.table.record_count, b.table.record_count);
  for (size_t i = 0; i < a.table.records.size(); ++i) {
    const StationRecord& x = a.table.records[i];
    const StationRecord& y = b.table.records[i];
    EXPECT_EQ(x.call_sign, y.call_sign) << i;
    EXPECT_EQ(x.day_counts, y.day_counts) << i;
    EXPECT_EQ(x.hour_counts, y.hour_counts) << i;
    EXPECT_EQ(x.weekday_counts, y.weekday_counts) << i;
  }
}

TEST(CountInPartsTest, GivesTheHistoryAndTurnedAwayStationsOfTheLineByLineCount) {
  const std::string start = "Tue Jan  1 00:00:00 1991 BBS QX1AA\r\n";
  const std::string mixed = start + hostile_log::MixedLog(800, 5);
  const std::string unfinished = "Sun Jun 30 23:59:30 1991 BBS QM2XY";
  // A table with room, one nearly full (new stations turned away, more than the named
  // list holds) and a full one; new stations met again in later parts, and more of them
  // than a part tells apart.
  const std::vector<std::string> texts = {mixed,
                                          mixed + unfinished,
                                          mixed + ManyStations(150, 3),
                                          ManyStations(300, 2) + mixed,
                                          ManyStations(600, 1),
                                          ManyStations(20000, 2)};
  // An empty table, one with nine places left and one with none.
  const std::vector<int> tables = {0, 90, 99};
  testkit::ScratchDir dir;
  const std::string path = (dir / "msys.log").string();
  for (const std::string& text : texts) {
    testkit::WriteFile(dir / "msys.log", text);
    // Start of the line after the first line end in the second half. Its first 24 characters serve
    // as a stored stamp, so counting is also tried from the middle of the log.
    const size_t middle = text.find('\n', text.size() / 2) + 1;
    for (const std::string& stamp : {std::string("0"), text.substr(middle, 24)}) {
      for (int stations : tables) {
        ConnectHistory earlier = WithStations(stations);
        earlier.stored_stamp = stamp;
        // The reference result comes from the count straight into the table. Each plan below
        // starts from its own copy of the same earlier history, so no result builds on another.
        ConnectHistory expected = earlier;
        platform::TextReader reader = platform::TextReader::OpenOrThrow(path);
        const TurnedAway expected_away = CountConnectsIntoTable(reader, expected);
        // The last text has 40,000 lines of 38 bytes, about 1.5 million in all, so it runs with
        // one plan to keep the time down.
        const std::vector<common::ScanPlan> plans =
            text.size() > 1000000 ? std::vector<common::ScanPlan>{{7, 1 << 17}}
                                  : hostile_log::Plans();
        for (const common::ScanPlan& plan : plans) {
          SCOPED_TRACE("stamp \"" + stamp + "\", " + std::to_string(stations) + " stations, " +
                       std::to_string(plan.parts) + " parts");
          ConnectHistory history = earlier;
          const TurnedAway away = CountNewConnects(reader, history, plan);
          ExpectSameHistory(history, expected);
          // The stations turned away are compared through the lines printed for the user.
          EXPECT_EQ(TurnedAwayLines(away), TurnedAwayLines(expected_away));
        }
      }
    }
  }
}

TEST(CountInPartsTest, ATableOutOfOrderIsCountedStraightIntoIt) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msys.log", hostile_log::MixedLog(200, 2) + ManyStations(120, 2));
  platform::TextReader reader = platform::TextReader::OpenOrThrow((dir / "msys.log").string());
  // A damaged history whose stations stand out of order.
  ConnectHistory history = WithStations(5);
  // The order becomes QB004, QB002, QB003. The copy for the reference is taken after the swap, so
  // both counts start from the same disorder.
  std::swap(history.table.records[1], history.table.records[2]);
  ConnectHistory expected = history;
  const TurnedAway expected_away = CountConnectsIntoTable(reader, expected);
  // No plan is given, so this goes through the default one. At most 94 of the 120 generated
  // stations find a place, which means the lists compared below are not empty.
  const TurnedAway away = CountNewConnects(reader, history);
  ExpectSameHistory(history, expected);
  EXPECT_EQ(TurnedAwayLines(away), TurnedAwayLines(expected_away));
}

}  // namespace
}  // namespace conhist
