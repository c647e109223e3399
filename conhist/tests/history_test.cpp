#include "conhist/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_writer.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace conhist {
namespace {

// A history file in a scratch directory, read and written through the program's own
// functions.
class HistoryFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return (dir_ / kHistoryFile).string(); }

  std::string Written(const ConnectHistory& history) {
    platform::FileWriter out = platform::FileWriter::CreateOrThrow(Path());
    WriteHistory(out, history);
    out.Close();
    return testkit::ReadFile(Path());
  }

  ConnectHistory Read(const std::string& text) {
    testkit::WriteFile(Path(), text);
    platform::TextReader in = platform::TextReader::OpenOrThrow(Path());
    HistoryHeader header = ReadHistoryHeader(in);
    return ReadHistoryBody(in, header);
  }

  testkit::ScratchDir dir_;
};

std::string Zeros(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "0 ";
  return text;
}

const std::string kStamp = "Sat Jun 30 21:49:08 2024";

TEST_F(HistoryFileTest, WritesTheLayoutAndReadsItBack) {
  ConnectHistory history;
  history.stored_stamp = kStamp;
  history.chart.cells[0][1] = 4;
  history.chart.cells[31][23] = 12;
  FindStation(history.table, "QX9AB ");
  StationRecord& station = history.table.records[0];
  station.day_counts[0] = 1;
  station.hour_counts[23] = 2;
  station.weekday_counts[6] = 3;

  std::string text = Written(history);
  std::vector<std::string> lines = testkit::DosLines(text);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], kStamp);
  EXPECT_EQ(lines[1], "2");
  EXPECT_EQ(lines[2], "0 4 " + Zeros(765) + "12 ");
  EXPECT_EQ(lines[3], "QX9AB  1 " + Zeros(30) + Zeros(23) + "2 " + Zeros(6) + "3 ");
  EXPECT_EQ(lines[4], " " + Zeros(62));  // the end record as created: no call sign

  ConnectHistory back = Read(text);
  EXPECT_EQ(back.stored_stamp, kStamp);
  EXPECT_EQ(back.chart.cells, history.chart.cells);
  ASSERT_EQ(back.table.record_count, 2);
  EXPECT_EQ(back.table.records[0].call_sign, "QX9AB ");
  EXPECT_EQ(back.table.records[0].day_counts, station.day_counts);
  EXPECT_EQ(back.table.records[0].hour_counts, station.hour_counts);
  EXPECT_EQ(back.table.records[0].weekday_counts, station.weekday_counts);

  // The end record comes back with the first six characters of its line as call sign and
  // zero counts, and from then on is written and read back unchanged.
  const StationRecord& end = back.table.records[back.table.record_count - 1];
  EXPECT_EQ(end.call_sign, " 0 0 0");
  EXPECT_EQ(end.hour_counts, decltype(end.hour_counts){});
  std::string again = Written(back);
  EXPECT_EQ(testkit::DosLines(again)[4], " 0 0 0 " + Zeros(62));
  EXPECT_EQ(Written(Read(again)), again);
}

TEST_F(HistoryFileTest, CountsOfAShortRecordLineContinueOnTheNextLine) {
  std::string text = kStamp + "\r\n2\r\n" + Zeros(768) + "\r\nQX9AB 5 6\r\n" + Zeros(59) +
                     "7 extra words\r\n" + " 0 0 0 " + Zeros(62) + "\r\n";
  ConnectHistory history = Read(text);
  const StationRecord& station = history.table.records[0];
  EXPECT_EQ(station.day_counts[0], 5);
  EXPECT_EQ(station.day_counts[1], 6);
  EXPECT_EQ(station.weekday_counts[6], 7);
  EXPECT_EQ(history.table.records[history.table.record_count - 1].call_sign, " 0 0 0");
}

TEST_F(HistoryFileTest, ShortCallSignsOfADamagedHistoryAreWrittenSoTheyReadBack) {
  // Record lines cut after their call signs ("QX9", an empty line): the counts come from
  // the lines after them. Written back, each call sign must still fill the six columns
  // that the reader takes, or the next run reads counts as call signs and fails.
  std::string text = kStamp + "\r\n4\r\n" + Zeros(768) + "\r\nQX9\r\n5 " + Zeros(61) +
                     "\r\n\r\n6 " + Zeros(61) + "\r\nQM2XY  7 " + Zeros(61) + "\r\n" + " 0 0 0 " +
                     Zeros(62) + "\r\n";
  ConnectHistory history = Read(text);
  ASSERT_EQ(history.table.record_count, 4);
  EXPECT_EQ(history.table.records[0].call_sign, "QX9");
  EXPECT_EQ(history.table.records[1].call_sign, "");

  std::string written = Written(history);
  std::vector<std::string> lines = testkit::DosLines(written);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "QX9    5 " + Zeros(61));
  EXPECT_EQ(lines[4], "       6 " + Zeros(61));
  EXPECT_EQ(lines[5], "QM2XY  7 " + Zeros(61));

  ConnectHistory back = Read(written);
  ASSERT_EQ(back.table.record_count, 4);
  const char* call_signs[] = {"QX9   ", "      ", "QM2XY ", " 0 0 0"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.table.records[i].call_sign, call_signs[i]);
    EXPECT_EQ(back.table.records[i].day_counts, history.table.records[i].day_counts);
    EXPECT_EQ(back.table.records[i].weekday_counts, history.table.records[i].weekday_counts);
  }
  EXPECT_EQ(back.table.records[2].day_counts[0], 7);
  EXPECT_EQ(Written(back), written);
}

TEST_F(HistoryFileTest, HistoryWithoutAStampIsNew) {
  // "0" is a history that has seen no log line; an empty file is what a run leaves when it
  // stops before its end. Both start with the end record alone.
  for (const std::string text : {"0\r\n1\r\n", ""}) {
    ConnectHistory history = Read(text);
    EXPECT_EQ(history.table.record_count, 1);
    EXPECT_EQ(history.table.records[history.table.record_count - 1].call_sign, "");
  }
}

TEST_F(HistoryFileTest, DamagedHistoryIsRefused) {
  struct Case {
    const char* name;
    std::string text;
    std::string place;
  };
  const std::string body = "\r\n" + Zeros(768) + "\r\n QX9AB " + Zeros(62) + "\r\n";
  const Case cases[] = {
      {"count zero", kStamp + "\r\n0" + body, "read mconhist.qvx, record count 0 outside 1 to 100"},
      {"count negative", kStamp + "\r\n-4" + body,
       "read mconhist.qvx, record count -4 outside 1 to 100"},
      {"count above the table", kStamp + "\r\n101" + body,
       "read mconhist.qvx, record count 101 outside 1 to 100"},
      {"first line cut short", "Sat\r\n2" + body,
       "read mconhist.qvx, line 1 too short for 2 records"},
      {"count not a number", kStamp + "\r\nx2" + body, "read number " + Path()},
      {"chart not a number", kStamp + "\r\n1\r\n0 0 1O 0\r\n", "read number " + Path()},
      {"record not a number", kStamp + "\r\n1\r\n" + Zeros(768) + "\r\n 0 0 0 0 5x\r\n",
       "read number " + Path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Read(c.text);
      ADD_FAILURE() << "no error";
    } catch (const platform::RunTimeError& error) {
      EXPECT_EQ(error.number, platform::kInvalidNumber);
      EXPECT_EQ(error.place, c.place);
    }
  }
}

}  // namespace
}  // namespace conhist
