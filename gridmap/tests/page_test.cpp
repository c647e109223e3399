// The colour scale, the escaping of outside text and the terminal view.
#include "gridmap/page.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <tuple>

#include "gridmap/log_calendar.h"
#include "gridmap/numbers.h"
#include "gridmap/scale.h"
#include "gridmap/terminal.h"
#include "platform/cp437.h"

namespace gridmap {
namespace {

TEST(ScaleTest, EveryCountFallsInTheLegendRangeOfItsLevel) {
  for (Count largest : {1, 2, 8, 9, 10, 95, 486, 100000}) {
    std::vector<LevelRange> ranges = LevelRanges(largest);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().first, 1) << largest;
    EXPECT_EQ(ranges.back().last, largest) << largest;
    EXPECT_EQ(ranges.back().level, kScaleLevels) << "the busiest cell is the darkest";
    for (size_t i = 1; i < ranges.size(); ++i) {
      EXPECT_EQ(ranges[i].first, ranges[i - 1].last + 1) << largest << ": no gap, no overlap";
    }
    for (const LevelRange& range : ranges) {
      for (Count count : {range.first, range.last}) {
        EXPECT_EQ(Level(count, largest), range.level) << count << " of " << largest;
      }
    }
  }
  EXPECT_EQ(Level(0, 50), 0);
  EXPECT_EQ(Level(-3, 50), 0) << "a negative count of a damaged history is no colour";
  EXPECT_NE(LevelTerminalColour(0), LevelTerminalColour(1));
}

TEST(XmlTextTest, OutsideTextBecomesCharacterDataAndNothingElse) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"QX9AB ", "QX9AB "},
      {"<&\"'>", "&lt;&amp;&quot;&#39;&gt;"},
      {"a\x1b[2Jb", "a\xef\xbf\xbd[2Jb"},  // controls are not XML: the replacement character
      {"K\x8e", "K\xc3\x84"},              // a DOS byte: code page 437's capital A umlaut
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // UTF-8 stays as it is
      {"x\xef\xbf\xbfy", "x\xef\xbf\xbdy"},        // U+FFFF is no XML character
  };
  for (const Case& c : cases) EXPECT_EQ(XmlText(c.in), c.out) << c.in;
}

Source SampleSource() {
  common::HourGrid counts;
  counts.cells[1][0] = 1;
  counts.cells[31][23] = 123456;
  counts.cells[15][12] = 40;
  Source source{"kqtrhist.qvx", Kind::kConnectHistory, "0", {}, std::nullopt};
  source.grids.push_back(GridOfCounts("Connects", counts));
  Connects connects;
  connects.weekday_totals = {1, 2, 3, 4, 5, 6, 99999};
  Station station;
  station.call_sign = "Q\x1b]0;X";  // would retitle the terminal if it passed through
  station.hours[9] = 5;
  station.ranking = common::RankHours(station.hours);
  connects.stations.push_back(station);
  source.connects = connects;
  return source;
}

// Names and call signs from outside stay one field, one string, whatever they hold.
TEST(NumbersTest, OutsideTextStaysOneCsvFieldAndOneJsonString) {
  Source source = SampleSource();
  source.name = "a,\"b\"\r\nc";
  source.grids[0].at_least[2][3] = true;
  const Drawing drawing{{source}, {}, std::nullopt};
  const std::string csv = Csv(drawing);
  EXPECT_EQ(csv.rfind("source,grid,day,hour,count\r\n\"a,\"\"b\"\"\r\nc\",Connects,0,0,0\r\n", 0),
            0u);
  EXPECT_NE(csv.find(",Connects,2,3,0+\r\n"), std::string::npos) << "a cell of 100 or more";
  EXPECT_NE(csv.find(",Connects,31,23,123456\r\n"), std::string::npos);

  const std::string json = Json(drawing, "2026-03-22 06:30");
  EXPECT_NE(json.find("\"file\":\"a,\\\"b\\\"\\u000d\\u000ac\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"call_sign\":\"Q\\u001b]0;X\""), std::string::npos);
  EXPECT_NE(json.find("\"at_least\":[[2,3]]"), std::string::npos);
}

std::string WithoutEscapes(const std::string& line) {
  static const std::regex kEscape("\x1b\\[[0-9;]*m");
  return std::regex_replace(line, kEscape, "");
}

// Columns on the terminal: UTF-8 continuation bytes take none.
size_t Columns(const std::string& text) {
  size_t columns = 0;
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  return columns;
}

TEST(TerminalTest, FitsEightyColumnsAndSendsNoEscapeOfItsInput) {
  Source source = SampleSource();
  // U+009B, well-formed UTF-8: the one-character escape (CSI) of terminals that take
  // the C1 controls, as xterm does.
  Station c1 = source.connects->stations[0];
  c1.call_sign =
      "Q\xc2\x9b"
      "2J";
  source.connects->stations.push_back(c1);
  for (bool colour : {true, false}) {
    std::vector<std::string> lines = TerminalLines(Drawing{{source}, {}, std::nullopt}, colour);
    ASSERT_GT(lines.size(), 40u);
    bool coloured = false;
    bool darkest_shaded = false;  // the top step carries a light shade, seen on a dark terminal
    for (const std::string& line : lines) {
      darkest_shaded |= line.find("m\u2591") != std::string::npos;
      const std::string shown = WithoutEscapes(line);
      EXPECT_LE(Columns(shown), 80u) << shown;
      EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "an escape from the file: " << shown;
      EXPECT_EQ(shown.find("\xc2\x9b"), std::string::npos) << "a C1 control from the file";
      coloured |= line.find("\x1b[48;5;") != std::string::npos;
    }
    EXPECT_EQ(coloured, colour);
    EXPECT_EQ(darkest_shaded, colour);
  }
}

// A file named by a long path keeps the title lines within 80 columns: the start of the
// path gives way, the file's own name stays.
TEST(TerminalTest, ALongFileNameKeepsTheTitlesWithinEightyColumns) {
  const std::string directory = "/srv/bbs/stations/qk0qvx/archive/of/the/logs/kept/for/years/";
  Source source = SampleSource();
  source.name = directory + "mconhist.qvx";
  LogCalendar calendar;
  calendar.name = directory + "msys.log";
  calendar.days[20000][kConnects] = 3;
  for (bool colour : {true, false}) {
    const std::vector<std::string> lines = TerminalLines(Drawing{{source}, {}, calendar}, colour);
    size_t titles = 0;
    for (const std::string& line : lines) {
      const std::string shown = WithoutEscapes(line);
      EXPECT_LE(Columns(shown), 80u) << shown;
      titles += shown.ends_with("/mconhist.qvx)") || shown.ends_with("/msys.log)");
    }
    EXPECT_EQ(titles, 1u + kCalendarKinds) << "each title names its file";
  }
}

// A call sign of code-page-437 bytes is shown as its characters and takes its six
// columns, so that the ranks after it stay in line; the line stays UTF-8 (the console
// would show a line that is not as code page 437 throughout, the dots as two
// characters each).
TEST(TerminalTest, ACodePage437CallSignKeepsItsWidth) {
  Source source = SampleSource();
  Station plain = source.connects->stations[0];
  plain.call_sign = "QX1AB ";
  Station dos = plain;
  dos.call_sign =
      "Q\xb0"
      "0PQ ";
  source.connects->stations = {plain, dos};
  for (bool colour : {true, false}) {
    const std::vector<std::string> lines =
        TerminalLines(Drawing{{source}, {}, std::nullopt}, colour);
    const auto row_of = [&](std::string_view start) {
      for (const std::string& line : lines) {
        if (line.starts_with(start))
          return WithoutEscapes(line);
      }
      return std::string();
    };
    const std::string dos_row = row_of(
        "Q\u2591"
        "0PQ");
    ASSERT_FALSE(dos_row.empty()) << colour;
    EXPECT_TRUE(platform::IsValidUtf8(dos_row));
    EXPECT_EQ(Columns(dos_row), Columns(row_of("QX1AB")));
  }
}

TEST(DateTest, DayNumbersAndWeekdaysOfTheCalendar) {
  struct Case {
    Date date;
    std::int32_t day;
    int weekday;  // 0 for Sunday
  };
  const Case cases[] = {
      {{1970, 1, 1}, 0, 4},      {{1969, 12, 31}, -1, 3},    {{2000, 2, 29}, 11016, 2},
      {{1900, 3, 1}, -25508, 4}, {{2026, 12, 31}, 20818, 4}, {{2027, 1, 1}, 20819, 5},
      {{2100, 3, 1}, 47541, 1},  {{1991, 6, 1}, 7821, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumber(c.date), c.day) << DateText(c.day);
    EXPECT_EQ(WeekdayOfDay(c.day), c.weekday) << DateText(c.day);
    const Date back = DateOfDay(c.day);
    EXPECT_EQ(std::tie(back.year, back.month, back.day),
              std::tie(c.date.year, c.date.month, c.date.day));
  }
  EXPECT_EQ(DateText(11016), "2000-02-29");
}

TEST(TerminalTest, PlainShadesTellZeroFromLowAndShowTheTotals) {
  std::vector<std::string> lines =
      TerminalLines(Drawing{{SampleSource()}, {}, std::nullopt}, false);
  // Day 1: one connect at hour 0, none after; the row total at the end.
  EXPECT_EQ(lines[2].substr(0, 7), " 1 ::. ");
  EXPECT_EQ(lines[2].substr(lines[2].size() - 6), "     1");
  EXPECT_NE(lines[32].find("@@"), std::string::npos) << "day 31 holds the busiest cell";
  EXPECT_NE(lines[35].find("Grand total 123497"), std::string::npos);
}

}  // namespace
}  // namespace gridmap
