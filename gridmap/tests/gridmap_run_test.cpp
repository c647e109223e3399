// Whole runs of gridmap over a station whose histories and kwb report the suite's own
// programs made from a sample log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

using Numbers = std::vector<long long>;

// Extraction stops at the first word that is no number or does not fit a long long, without any
// report. A damaged line therefore yields a shorter vector, which shows up only because
// ExpectDrawnAsStored checks for 768 numbers before it indexes.
Numbers NumbersOf(const std::string& line) {
  std::istringstream in(line);
  Numbers numbers;
  long long number;
  while (in >> number) numbers.push_back(number);
  return numbers;
}

// The station: msys.log, kqtrhist.qvx, mconhist.qvx and kwb.dat under \msys, made once.
class Station {
 public:
  // The order matters: samplelog writes the msys.log that kwb names in its input, and the tools
  // run one after another in the same directory. A failed step does not stop the later ones, since
  // the ASSERT inside Tool leaves only Tool, so the first failure reported is the one to look at.
  Station() {
    msys_ = dir_ / "msys";
    fs::create_directories(msys_);
    Tool("samplelog",
         {"--seed", "7", "--days", "12", "--start", "2026-03-01", "--per-day", "400", "msys.log"});
    Tool("kqtr", {"kqtr.txt"});
    Tool("conhist", {"conhist.txt"});
    // kwb's complete report: past the banner, the log's name, then the KWB submenu's
    // complete report, and out.
    testkit::RunSpec kwb{.program = "kwb", .cwd = msys_, .input = "  msys.log\n2\n7\n 7\n"};
    // DOS_ROOT is the parent of msys_, not msys_ itself, so that a DOS path such as
    // \msys\kqtrhist.qvx falls inside the directory made above. GridmapTest hands gridmap the same
    // root.
    kwb.env = {{"DOS_ROOT", dir_.path().string()}};
    EXPECT_EQ(testkit::Run(kwb).exit_code, 0);
  }

  const fs::path& root() const { return dir_.path(); }
  const fs::path& msys() const { return msys_; }
  std::vector<std::string> Lines(const std::string& name) const {
    return testkit::DosLines(testkit::ReadFile(msys_ / name));
  }

 private:
  // This is a void function of its own because ASSERT_EQ returns from the function it stands in,
  // which a constructor does not allow. The message carries both output streams of the tool, the
  // only trace of why a setup step failed.
  void Tool(const std::string& program, const std::vector<std::string>& args) {
    testkit::RunSpec run_spec{.program = program, .args = args, .cwd = msys_};
    run_spec.env = {{"DOS_ROOT", dir_.path().string()}};
    testkit::RunResult result = testkit::Run(run_spec);
    ASSERT_EQ(result.exit_code, 0) << program << ": " << result.out << result.err;
  }

  testkit::ScratchDir dir_;
  fs::path msys_;
};

// The cells that a grid section of the page draws, keyed by day and hour.
struct DrawnGrid {
  // The key is (day, hour) as the page writes them: days 1 to 31 and hours 0 to 23 in a whole
  // grid. Day 0 has no cells here; its counts reach only the column totals and the grand total.
  std::map<std::pair<int, int>, long long> cells;
  std::map<int, long long> row_totals;
  std::map<int, long long> column_totals;
  // Stays -1 when a section has no grand total. ExpectDrawnAsStored wants a sum above 0, so an
  // absent total cannot pass for a right one.
  long long grand_total = -1;
};

// Cuts the page into its grid sections, in page order, and reads the numbers back from the data
// attributes and the total texts. The tests rely on that order to tell the grids apart by index. A
// page without such a section gives an empty vector.
std::vector<DrawnGrid> DrawnGrids(const std::string& page) {
  // The three attributes must stand side by side in this order; a change in how the page writes
  // them empties `cells` and fails the tests on the count of cells, not on a value. The sign is
  // optional so that a negative count is read as it stands and not passed over.
  static const std::regex kCell(R"re(data-day="(\d+)" data-hour="(\d+)" data-count="(-?\d+)")re");
  static const std::regex kRow(R"re(class="row-total" data-day="(\d+)">(-?\d+)<)re");
  static const std::regex kColumn(R"re(class="column-total" data-hour="(\d+)">(-?\d+)<)re");
  // The two [^>]* let other attributes stand before or after the class but keep the match within
  // one tag.
  static const std::regex kGrand(R"re(<text[^>]*class="grand-total"[^>]*>(-?\d+)<)re");
  std::vector<DrawnGrid> grids;
  size_t at = page.find("<section class=\"grid\">");
  while (at != std::string::npos) {
    // Without a closing tag `end` is npos: the section then takes the rest of the page, and the
    // search at the foot of the loop, starting from npos, finds nothing and ends it.
    size_t end = page.find("</section>", at);
    const std::string section = page.substr(at, end - at);
    DrawnGrid grid;
    for (std::sregex_iterator m(section.begin(), section.end(), kCell), e; m != e; ++m) {
      // A cell drawn twice keeps its last count and does not raise the size of the map, so the
      // check on 31 x 24 counts distinct cells.
      grid.cells[{std::stoi((*m)[1]), std::stoi((*m)[2])}] = std::stoll((*m)[3]);
    }
    for (std::sregex_iterator m(section.begin(), section.end(), kRow), e; m != e; ++m) {
      grid.row_totals[std::stoi((*m)[1])] = std::stoll((*m)[2]);
    }
    for (std::sregex_iterator m(section.begin(), section.end(), kColumn), e; m != e; ++m) {
      grid.column_totals[std::stoi((*m)[1])] = std::stoll((*m)[2]);
    }
    std::smatch grand;
    if (std::regex_search(section, grand, kGrand))
      grid.grand_total = std::stoll(grand[1]);
    grids.push_back(grid);
    at = page.find("<section class=\"grid\">", end);
  }
  return grids;
}

// The grid is drawn cell for cell from the 768 stored counts (row 0 only in the totals),
// and its totals add up.
void ExpectDrawnAsStored(const DrawnGrid& drawn, const Numbers& stored, const std::string& what) {
  // 768 is 32 rows of 24 hours; the count of a day and hour is at day * 24 + hour, so day 31, hour
  // 23 is the last one, 31 * 24 + 23 = 767. The ASSERT keeps a short line from being indexed past
  // its end. It leaves only this helper, and the calling test goes on.
  ASSERT_EQ(stored.size(), 768u) << what;
  // 744 cells: days 1 to 31. With the size right, a cell under a wrong key still fails below,
  // where at() throws for a key that is not there.
  ASSERT_EQ(drawn.cells.size(), 31u * 24u) << what;
  long long grand = 0;
  for (int hour = 0; hour < 24; ++hour) {
    long long column = 0;
    // The sum starts at day 0, unlike the rows below. A count of 4 stored at day 0, hour 0 adds 4
    // to the total of hour 0 and to the grand total, yet to no row total, so the row totals may
    // add up to less than the grand total.
    for (int day = 0; day < 32; ++day) column += stored[day * 24 + hour];
    EXPECT_EQ(drawn.column_totals.at(hour), column) << what << " hour " << hour;
    grand += column;
  }
  for (int day = 1; day < 32; ++day) {
    long long row = 0;
    for (int hour = 0; hour < 24; ++hour) {
      const long long count = stored[day * 24 + hour];
      ASSERT_EQ(drawn.cells.at({day, hour}), count) << what << " day " << day << " hour " << hour;
      row += count;
    }
    EXPECT_EQ(drawn.row_totals.at(day), row) << what << " day " << day;
  }
  EXPECT_EQ(drawn.grand_total, grand) << what;
  // A grid of zeros would meet the comparisons above without showing anything; this makes sure
  // that the sample gave them something to compare.
  EXPECT_GT(grand, 0) << what << ": the sample should count something";
}

// Runs gridmap against one Station shared by the suite, because making it takes four programs.
// Tests must leave the files of the Station as they are and write into scratch_, which belongs to
// the single test, since GoogleTest builds a new fixture object for each test.
class GridmapTest : public ::testing::Test {
 protected:
  // GoogleTest calls this once per suite, not once per class: BadInputTest inherits it and so gets
  // a Station of its own, after or before the one of GridmapTest, which TearDownTestSuite lets go.
  static void SetUpTestSuite() { station_ = std::make_unique<Station>(); }
  static void TearDownTestSuite() { station_.reset(); }

  // An empty `cwd` means the msys directory of the Station, where kwb.dat lies. Given another
  // directory, a run still finds the two default histories through DOS_ROOT, so a test that needs
  // them absent has to build its own RunSpec.
  testkit::RunResult Gridmap(const std::vector<std::string>& args, const fs::path& cwd = {}) {
    testkit::RunSpec run_spec{.program = "gridmap", .args = args};
    run_spec.cwd = cwd.empty() ? station_->msys() : cwd;
    run_spec.env = {{"DOS_ROOT", station_->root().string()}};
    return testkit::Run(run_spec);
  }

  static std::unique_ptr<Station> station_;
  testkit::ScratchDir scratch_;
};

std::unique_ptr<Station> GridmapTest::station_;

TEST_F(GridmapTest, DrawsEachHistoryCellForCellWithTotalsThatAddUp) {
  // No FILE: the two histories under \msys and kwb.dat of the current directory.
  testkit::RunResult result = Gridmap({});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<DrawnGrid> drawn = DrawnGrids(result.out);
  // Three forwarding grids, one connect chart and six grids of the kwb report, in that order. The
  // indices below count on it: 0 to 2, then 3, then 4 to 9.
  ASSERT_EQ(drawn.size(), 3u + 1u + 6u);

  std::vector<std::string> forwarding = station_->Lines("kqtrhist.qvx");
  for (int grid = 0; grid < 3; ++grid) {
    ExpectDrawnAsStored(drawn[grid], NumbersOf(forwarding[1 + grid]),
                        "forwarding grid " + std::to_string(grid));
  }
  ExpectDrawnAsStored(drawn[3], NumbersOf(station_->Lines("mconhist.qvx")[2]), "connect chart");

  // kwb's connect grid counts what conhist's chart counts from the same log.
  EXPECT_EQ(drawn[3 + 1 + 4].grand_total, drawn[3].grand_total);
  // Index 3 + 1 + 4 = 8 is the fifth kwb grid. Comparing the whole maps checks the keys along with
  // the counts, so two grids with equal totals but shifted hours would differ.
  EXPECT_EQ(drawn[3 + 1 + 4].cells, drawn[3].cells);

  // The page names what it read.
  for (const char* name : {"\\msys\\kqtrhist.qvx", "\\msys\\mconhist.qvx", "kwb.dat"}) {
    EXPECT_NE(result.out.find(std::string("<code>") + name + "</code>"), std::string::npos) << name;
  }
}

// The numbers out, read back by Python's csv and json modules and compared with the
// histories cell for cell; the kwb grids of the same run agree between the two.
TEST_F(GridmapTest, CsvAndJsonHoldEveryCellOfTheHistories) {
  const fs::path csv = scratch_ / "grids.csv";
  const fs::path json = scratch_ / "grids.json";
  for (const auto& [format, file] : {std::pair{"csv", csv}, std::pair{"json", json}}) {
    testkit::RunResult result = Gridmap({"--format", format, "-o", file.string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // With -o a successful run prints nothing on either stream; joining the two checks both at
    // once.
    EXPECT_EQ(result.out + result.err, "");
  }
  // The files are judged by a script that shares no code with gridmap, so a mistake in its own
  // reading of the histories cannot hide itself. Going through env finds python3 on the PATH.
  testkit::RunResult check = testkit::Run(
      {.program = "/usr/bin/env",
       .args = {"python3", testkit::SourcePath("gridmap/tests/numbers_check.py").string(),
                csv.string(), json.string(), (station_->msys() / "kqtrhist.qvx").string(),
                (station_->msys() / "mconhist.qvx").string()}});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

  // The CSV rows of kwb's grids are the page's cells, day 0 besides.
  const std::string page = Gridmap({}).out;
  const std::vector<DrawnGrid> drawn = DrawnGrids(page);
  const std::string rows = testkit::ReadFile(csv);
  for (const auto& [cell, count] : drawn[3 + 1 + 4].cells) {
    // The row is spelt out as the CSV holds it: file name, grid title, day, hour, count and a
    // CRLF. The line end belongs to the search, for without it a count of 1 would also be found at
    // the start of 12.
    const std::string row = "kwb.dat,Connects to this system - day/hour -," +
                            std::to_string(cell.first) + "," + std::to_string(cell.second) + "," +
                            std::to_string(count) + "\r\n";
    // An ASSERT, so that a change of format stops at the first row and does not report up to 744
    // of them.
    ASSERT_NE(rows.find(row), std::string::npos) << row;
  }
}

// A log of some megabytes across a new year, so that it is counted in parts, with
// damaged lines of the sample and some of its own: dates that are none (a year no DOS
// clock tells among them), an hour that is none, a refused forward, a stamp decades
// ahead of the rest, and an unfinished last line that is not counted yet.
std::string CalendarLog(const fs::path& dir) {
  // 45 days from 10 December give 22 in that year and 23 in January, so the calendar has to cover
  // both 2026 and 2027.
  testkit::RunResult made = testkit::Run(
      {.program = "samplelog",
       .args = {"--seed", "11", "--days", "45", "--start", "2026-12-10", "--per-day", "2500", "-"},
       .cwd = dir});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  // The last line is added outside DosText and has no line end, which makes it the unfinished one.
  // Among the finished BBS lines, only the one of 2104 has a stamp that can be placed; 2108 lies
  // past 2107, the last year a DOS date can hold.
  return made.out +
         testkit::DosText({
             "Thu Feb 30 10:00:00 2027 BBS QX1AA",
             "Mon Jan  4 1x:00:00 2027 BBS QX1AB",
             "Mon Jan  4 10:00:00 202 BBS QX1AB",
             "Mon Foo  4 10:00:00 2027 MSGFWD QX1AC 1 2 3 4 5 T 1 x",
             "Mon Jan  4 10:00:00 2027 MSGFWD QX1AC 1 2 3 4 5 T 1 (REJ)",
             "Sun Jan  4 10:00:00 2108 BBS QX1AE",
             "Fri Jan  4 10:00:00 2104 BBS QX1AE",
         }) +
         "Mon Jan  4 10:00:00 2027 BBS QX1AD";
}

// Counts one log in several ways and compares them: a script checks the JSON and the page against
// the log itself, a second run reads the same bytes from a pipe, and a third draws the calendar as
// text.
TEST_F(GridmapTest, TheLogCalendarHoldsWhatAnIndependentCountOfTheLogFinds) {
  const fs::path log = scratch_ / "msys.log";
  testkit::WriteFile(log, CalendarLog(scratch_.path()));
  const fs::path page = scratch_ / "page.html";
  const fs::path json = scratch_ / "calendar.json";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--log", "msys.log", "-o", page.string()},
        std::vector<std::string>{"--format", "json", "--log", "msys.log", "-o", json.string()}}) {
    testkit::RunResult result = Gridmap(args, scratch_.path());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
  }
  testkit::RunResult check = testkit::Run(
      {.program = "/usr/bin/env",
       .args = {"python3", testkit::SourcePath("gridmap/tests/calendar_check.py").string(),
                log.string(), json.string(), page.string()}});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

  // Through a pipe the log is read line by line, to the same numbers.
  testkit::RunSpec piped{.program = "gridmap",
                         .args = {"--format", "json", "--log", "/dev/stdin"},
                         .cwd = scratch_.path(),
                         .input = testkit::ReadFile(log)};
  testkit::RunResult result = testkit::Run(piped);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string stored = testkit::ReadFile(json);
  // The comparison starts at the "kinds" key because the two runs read the log under different
  // names, msys.log and /dev/stdin. If the key were absent, find would give npos and substr would
  // throw, so two outputs without it cannot count as equal.
  const auto kinds = [](const std::string& text) { return text.substr(text.find("\"kinds\"")); };
  EXPECT_EQ(kinds(result.out), kinds(stored));

  // On the terminal: every kind's calendar and grid, within 80 columns.
  result = Gridmap({"--term", "--log", "msys.log"}, scratch_.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  for (const char* title : {"Connects by date", "Traffic forwarded (NTS) by date",
                            "Bulletins forwarded by weekday and hour", "2026 Dec", "2027 Jan"})
    EXPECT_NE(result.out.find(title), std::string::npos) << title;
  // The number matches the appended BBS lines with a bad stamp: 30 February, the hour 1x, the year
  // 202 and the year 2108. A line added to CalendarLog may change it.
  EXPECT_NE(result.out.find("; 4 without a usable date"), std::string::npos) << "the connects";
  // 2028 stands for the empty years between 2027 and 2104. The stamp far ahead must add its own
  // year to the calendar without drawing the decades before it.
  EXPECT_EQ(result.out.find("2028"), std::string::npos) << "the years between are left out";
  EXPECT_NE(result.out.find("2104 Jan"), std::string::npos);
  // size() counts bytes, which equal columns here because the shades used without colour are
  // ASCII.
  for (const std::string& line : result.OutLines()) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(GridmapTest, ALogThatCannotBeReadIsRefusedAndNothingIsWritten) {
  const fs::path page = scratch_ / "page.html";
  testkit::WriteFile(page, "the page of yesterday");
  // Two ways to fail: a name that does not exist, and a directory, which exists but cannot be read
  // as a file.
  for (const char* log : {"missing.log", "."}) {
    testkit::RunResult result = Gridmap({"--log", log, "-o", page.string()}, scratch_.path());
    EXPECT_EQ(result.exit_code, 2) << log;
    // rfind with position 0 matches only at the start, so the message has to open with the program
    // and the name as it was given.
    EXPECT_EQ(result.err.rfind(std::string("gridmap: ") + log + ": ", 0), 0u) << result.err;
    EXPECT_EQ(testkit::ReadFile(page), "the page of yesterday");
  }
  // page.html exists by now, so the log can be read and the refusal comes from its also being the
  // output.
  testkit::RunResult result = Gridmap({"--log", "page.html", "-o", "page.html"}, scratch_.path());
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("is one of the files read"), std::string::npos) << result.err;
}

// Takes the ranking from conhist's printed report and looks for the same hours, in the same
// places, in the strip that the page draws for the station.
TEST_F(GridmapTest, ShowsEveryStationWithItsRankedHours) {
  testkit::RunResult result = Gridmap({"mconhist.qvx"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> report =
      testkit::DosLines(testkit::ReadFile(station_->msys() / "conhist.txt"));
  // conhist's report: "CALL   -- (S)-..." then "Likely Hours to connect .....   9  14  ...".
  int stations = 0;
  // The hours stand on the line after the call sign, hence the bound of i + 1.
  for (size_t i = 0; i + 1 < report.size(); ++i) {
    // The mark at column 6 means a call sign field of exactly six characters, blanks included; the
    // page is searched for the field uncut. Other lines, where find gives npos or another column,
    // are passed over.
    if (report[i].find(" -- (S)-") != 6)
      continue;
    ++stations;
    const std::string call = report[i].substr(0, 6);
    size_t row = result.out.find("<code class=\"call\">" + call + "</code>");
    ASSERT_NE(row, std::string::npos) << call;
    // The strip ends at the close of its table row, so an hour ranked for the next station cannot
    // satisfy the search.
    const std::string strip = result.out.substr(row, result.out.find("</tr>", row) - row);
    std::vector<std::string> ranked;
    std::istringstream words(report[i + 1].substr(32));
    // Reading stops at the first "**", so only the places with an hour before it are compared.
    for (std::string word; words >> word && word != "**";) ranked.push_back(word);
    for (size_t place = 0; place < ranked.size(); ++place) {
      EXPECT_NE(strip.find("data-hour=\"" + ranked[place] + "\" data-count=\""), std::string::npos);
      // The rank on the page counts from 1 while `place` counts from 0: the first hour in the
      // report must carry data-rank="1".
      const std::regex rank("data-hour=\"" + ranked[place] + "\" data-count=\"\\d+\" data-rank=\"" +
                            std::to_string(place + 1) + "\"");
      EXPECT_TRUE(std::regex_search(strip, rank)) << call << " place " << place + 1;
    }
  }
  // If the report changed its layout, the loop would skip through it and check nothing; this turns
  // that into a failure.
  EXPECT_GT(stations, 3);
}

TEST_F(GridmapTest, APageIsWellFormedXmlThatXmllintAccepts) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xmllint is not installed";
  const fs::path page = scratch_ / "grids.html";
  testkit::RunResult result = Gridmap({"-o", page.string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
  testkit::RunResult lint =
      testkit::Run({.program = "/usr/bin/env", .args = {"xmllint", "--noout", page.string()}});
  EXPECT_EQ(lint.exit_code, 0) << lint.err;
  EXPECT_EQ(testkit::ReadFile(page).find("<script"), std::string::npos);
}

// A connect history of one station whose call sign is markup.
std::string CraftedConnectHistory(const std::string& call_sign) {
  // Chart place 24 * 3 + 9 = 81 is day 3, hour 9, in step with the stamp of 3 March, 09:12. The
  // station's line has 62 counts, with 5 at places 40 and 55. The "2" on the second line counts
  // the closing record along with the one station.
  std::string zeros;
  for (int i = 0; i < 62; ++i) zeros += "0 ";
  std::string chart;
  for (int i = 0; i < 768; ++i) chart += i == 24 * 3 + 9 ? "5 " : "0 ";
  std::string counts;
  for (int i = 0; i < 62; ++i) counts += i == 31 + 9 ? "5 " : i == 55 ? "5 " : "0 ";
  return testkit::DosText(
      {"Tue Mar  3 09:12:44 2026", "2", chart, call_sign + " " + counts, " 0 0 0 " + zeros});
}

TEST_F(GridmapTest, ACallSignOfMarkupShowsAsItsCharacters) {
  testkit::WriteFile(scratch_ / "mconhist.qvx", CraftedConnectHistory("<&\"x>'"));
  testkit::RunResult result = Gridmap({"mconhist.qvx"}, scratch_.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The call sign has the five characters that XML reserves, so each escape is seen once, within
  // the element that holds the call sign.
  EXPECT_NE(result.out.find("<code class=\"call\">&lt;&amp;&quot;x&gt;&#39;</code>"),
            std::string::npos);
  EXPECT_EQ(result.out.find("<&\"x>"), std::string::npos);
  // Without xmllint only this last part is left out; the two searches above have already been
  // made.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    testkit::WriteFile(scratch_ / "page.html", result.out);
    testkit::RunResult lint =
        testkit::Run({.program = "/usr/bin/env",
                      .args = {"xmllint", "--noout", (scratch_ / "page.html").string()}});
    EXPECT_EQ(lint.exit_code, 0) << lint.err;
  }
}

// Bytes that look like UTF-8 but are none (a surrogate, a code point past U+10FFFF, an
// overlong form) are DOS text like any other: the page stays well-formed UTF-8 and XML.
TEST_F(GridmapTest, ACallSignOfFalseUtf8KeepsThePageWellFormed) {
  const bool have_xmllint = std::system("command -v xmllint >/dev/null 2>&1") == 0;
  for (const std::string call : {"Q\xed\xa0\x80X", "Q\xf4\x90\x80\x80", "Q\xe0\x80\xafX"}) {
    testkit::WriteFile(scratch_ / "mconhist.qvx", CraftedConnectHistory(call));
    const fs::path page = scratch_ / "page.html";
    testkit::RunResult result = Gridmap({"-o", page.string(), "mconhist.qvx"}, scratch_.path());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The raw bytes must not reach the page: taken as code page 437, each becomes a character of
    // its own and is written in its proper UTF-8 form.
    EXPECT_EQ(testkit::ReadFile(page).find(call), std::string::npos);
    // Python's decoder is strict by default and rejects surrogates, overlong forms and code points
    // past U+10FFFF, so the encoding is checked even where xmllint is not installed.
    testkit::RunResult strict = testkit::Run(
        {.program = "/usr/bin/env",
         .args = {"python3", "-c", "import sys; open(sys.argv[1], 'rb').read().decode('utf-8')",
                  page.string()}});
    EXPECT_EQ(strict.exit_code, 0) << strict.err;
    if (have_xmllint) {
      testkit::RunResult lint =
          testkit::Run({.program = "/usr/bin/env", .args = {"xmllint", "--noout", page.string()}});
      EXPECT_EQ(lint.exit_code, 0) << lint.err;
    }
  }
}

// The page and the numbers are files, not console text: on standard output they are the
// bytes that -o writes, also where the locale cannot show a code-page-437 call sign.
TEST_F(GridmapTest, StandardOutputGetsTheBytesOfTheFileWhateverTheLocale) {
  // The literal is split after \xb0 because a hex escape takes in as many hex digits as follow;
  // joined, the 0 of "0PQ" would become part of it.
  testkit::WriteFile(scratch_ / "mconhist.qvx", CraftedConnectHistory("Q\xb0"
                                                                      "0PQ"));
  // Cuts from the first "made" to the end of that line, which two runs need not have in common.
  // Both texts must contain the word: otherwise the second substr starts at npos and throws.
  const auto without_made_line = [](const std::string& text) {
    const size_t made = text.find("made");
    return text.substr(0, made) + text.substr(text.find('\n', made));
  };
  for (const char* format : {"html", "json"}) {
    const fs::path file = scratch_ / "out";
    EXPECT_EQ(Gridmap({"--format", format, "-o", file.string(), "mconhist.qvx"}, scratch_.path())
                  .exit_code,
              0);
    // Built by hand and not through Gridmap, since the locale has to be set for this run. The
    // input is named on the command line, so no DOS_ROOT is needed.
    testkit::RunSpec run_spec{
        .program = "gridmap", .args = {"--format", format, "mconhist.qvx"}, .cwd = scratch_.path()};
    run_spec.env = {{"LC_ALL", "C"}};
    testkit::RunResult result = testkit::Run(run_spec);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(without_made_line(result.out), without_made_line(testkit::ReadFile(file))) << format;
  }
}

// A table as full as conhist keeps it: 99 stations, every count wide.
std::string FullConnectHistory() {
  // The record count is 100 for 99 stations because the closing line counts as a record too.
  std::vector<std::string> lines = {"Tue Mar 31 23:59:59 2026", "100"};
  std::string chart;
  for (int i = 0; i < 768; ++i) chart += std::to_string(1000 + i) + " ";
  lines.push_back(chart);
  // Runs from 98 down to 0. Tens give the digit and units the letter, so 98 becomes QX9AI and 0
  // becomes QX0AA, and no two stations share a call sign.
  for (int station = 98; station >= 0; --station) {
    std::string line =
        "QX" + std::to_string(station / 10) + "A" + std::string(1, 'A' + station % 10) + "  ";
    // The counts run from 10000 to 10000 + 61 * 7 + 98 = 10525, five digits throughout, which
    // keeps the page near its largest for this many stations.
    for (int i = 0; i < 62; ++i) line += std::to_string(10000 + i * 7 + station) + " ";
    lines.push_back(line);
  }
  lines.push_back(" 0 0 0 " + std::string(124, ' '));
  return testkit::DosText(lines);
}

TEST_F(GridmapTest, AFullConnectHistoryAndTheForwardingGridsMakeAPageUnderAMegabyte) {
  testkit::WriteFile(scratch_ / "mconhist.qvx", FullConnectHistory());
  const fs::path page = scratch_ / "grids.html";
  testkit::RunResult result =
      Gridmap({"-o", page.string(), (station_->msys() / "kqtrhist.qvx").string(), "mconhist.qvx"},
              scratch_.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string text = testkit::ReadFile(page);
  EXPECT_LT(text.size(), 1u << 20);
  size_t stations = 0;
  // Going on from at + 1 steps past the match just counted; searching from `at` again would find
  // the same one for ever.
  for (size_t at = text.find("<code class=\"call\">"); at != std::string::npos;
       at = text.find("<code class=\"call\">", at + 1)) {
    ++stations;
  }
  EXPECT_EQ(stations, 99u);
}

// One unreadable input and the words its error message must contain. GoogleTest builds the test's
// name from `name`, so it may hold only letters, digits and underscores and must differ from the
// others.
struct BadCase {
  const char* name;
  std::string content;  // of the file "input"; none at all when "<missing>"
  const char* reason;   // a piece of the message
};

std::string Zeros(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "0 ";
  return text;
}

const std::string kStamp = "Tue Mar  3 09:12:44 2026";

// The hour line of a kwb report: three blanks, then three columns an hour with the number
// right-aligned, 3 + 24 * 3 = 75 columns in all.
std::string HourHeader() {
  std::string header = "   ";
  for (int hour = 0; hour < 24; ++hour)
    header += (hour < 10 ? " " : "") + std::to_string(hour) + " ";
  return header;
}

class BadInputTest : public GridmapTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInputTest, IsNamedWithItsReasonAndLeavesTheOldPageWhole) {
  const fs::path page = scratch_ / "grids.html";
  testkit::WriteFile(page, "the page of yesterday");
  // "<missing>" is a marker, not content: no file is written, and gridmap meets a name that does
  // not exist. An empty string, by contrast, writes an empty file.
  if (GetParam().content != "<missing>")
    testkit::WriteFile(scratch_ / "input", GetParam().content);
  // A good file beside it: the bad one alone decides.
  testkit::RunResult result =
      Gridmap({"-o", page.string(), (station_->msys() / "kqtrhist.qvx").string(), "input"},
              scratch_.path());
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("gridmap: input: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(GetParam().reason), std::string::npos) << result.err;
  EXPECT_EQ(testkit::ReadFile(page), "the page of yesterday");
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadInputTest,
    ::testing::Values(
        BadCase{"Missing", "<missing>", "cannot be opened"}, BadCase{"Empty", "", "empty"},
        BadCase{"PlainText", "Dear sysop,\r\nthe link is down again.\r\n", "neither"},
        BadCase{"ForwardingCountNotANumber",
                testkit::DosText({kStamp, Zeros(767) + "x1", Zeros(768), Zeros(768)}),
                "damaged forwarding history"},
        BadCase{"ConnectRecordCountOutOfRange", testkit::DosText({kStamp, "0", Zeros(768)}),
                "damaged connect history"},
        BadCase{"ConnectStampTooShortForItsRecords", testkit::DosText({"0", "3", Zeros(768)}),
                "damaged connect history"},
        BadCase{"KwbReportCutShort",
                testkit::DosText({"Messages in to System -day/hour-", "Entire Log File Processed",
                                  HourHeader(), std::string(79, '-'), HourHeader()}),
                "damaged kwb report: line 5: not the row of day 1"}),
    [](const ::testing::TestParamInfo<BadCase>& bad_case) { return bad_case.param.name; });

// Without FILE, a default input that is missing or cannot be drawn is named on standard
// error and on the page, and the others are drawn; with none drawable the run fails.
TEST_F(GridmapTest, ADefaultInputNotDrawnIsNamedAndTheOthersAreDrawn) {
  // A root of its own replaces the Station's so that the three defaults can be in different
  // states: kqtrhist.qvx absent, mconhist.qvx good and kwb.dat no report.
  const fs::path msys = scratch_ / "msys";
  fs::create_directories(msys);
  fs::copy_file(station_->msys() / "mconhist.qvx", msys / "mconhist.qvx");
  testkit::WriteFile(scratch_ / "kwb.dat", "Dear sysop,\r\nthe link is down again.\r\n");
  testkit::RunSpec run_spec{.program = "gridmap", .cwd = scratch_.path()};
  run_spec.env = {{"DOS_ROOT", scratch_.path().string()}};
  testkit::RunResult result = testkit::Run(run_spec);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::vector<std::string> errors = result.ErrLines();
  // An ASSERT because the two lines are indexed next.
  ASSERT_EQ(errors.size(), 2u) << result.err;
  // The message gives the DOS name and, in brackets, the real path it was turned into, so a wrong
  // DOS_ROOT can be recognised from it.
  EXPECT_EQ(errors[0], "gridmap: \\msys\\kqtrhist.qvx: not found (" +
                           (msys / "kqtrhist.qvx").string() + "); not drawn");
  EXPECT_EQ(errors[1].rfind("gridmap: kwb.dat: neither", 0), 0u) << errors[1];
  EXPECT_EQ(DrawnGrids(result.out).size(), 1u) << "the connect chart";
  // The names are searched for only after this heading, so that a mention elsewhere on the page
  // does not count.
  const size_t not_drawn = result.out.find("Not drawn:");
  ASSERT_NE(not_drawn, std::string::npos);
  for (const char* name :
       {"<code>\\msys\\kqtrhist.qvx</code>: not found", "<code>kwb.dat</code>: neither"})
    EXPECT_NE(result.out.find(name, not_drawn), std::string::npos) << name;

  // Nothing drawable: each default named, no page.
  testkit::WriteFile(msys / "mconhist.qvx", "");
  result = testkit::Run(run_spec);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.ErrLines().size(), 3u) << result.err;
  EXPECT_NE(result.err.find("mconhist.qvx: empty"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST_F(GridmapTest, AHistoryThatKqtrWouldReadCutShortIsDrawnAsKqtrReadsIt) {
  // The counts missing at the end read as 0, as kqtr itself reads them.
  testkit::WriteFile(scratch_ / "kqtrhist.qvx", testkit::DosText({kStamp, "4 " + Zeros(10)}));
  testkit::RunResult result = Gridmap({"kqtrhist.qvx"}, scratch_.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<DrawnGrid> drawn = DrawnGrids(result.out);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].column_totals.at(0), 4) << "the count of row 0, hour 0";
  EXPECT_EQ(drawn[0].grand_total, 4);
  EXPECT_EQ(drawn[2].grand_total, 0);
}

TEST_F(GridmapTest, APageThatCannotBeWrittenWholeLeavesTheEarlierOne) {
  const fs::path page = scratch_ / "grids.html";
  testkit::WriteFile(page, "the page of yesterday");
  testkit::RunSpec run_spec{
      .program = "gridmap", .args = {"-o", page.string(), "kqtrhist.qvx"}, .cwd = station_->msys()};
  run_spec.env = {{"DOS_ROOT", station_->root().string()}};
  // The limit is far below the size of the page, so the write breaks off partway. The exit code
  // and message follow Turbo Pascal, where runtime error 101 is a disk write error.
  run_spec.file_size_limit = 4096;  // as a full disk would stop it
  testkit::RunResult result = testkit::Run(run_spec);
  EXPECT_EQ(result.exit_code, 101) << result.out << result.err;
  EXPECT_NE(result.err.find("Runtime error 101"), std::string::npos) << result.err;
  EXPECT_EQ(testkit::ReadFile(page), "the page of yesterday");
  // Counts what lies in the directory: the earlier page alone makes 1, and a leftover partial file
  // would make it 2.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(scratch_.path()))
    entries += !entry.path().empty();
  EXPECT_EQ(entries, 1u) << "a temporary was left beside the page";
}

TEST_F(GridmapTest, RefusesToWriteItsOutputOverAFileItReads) {
  struct Case {
    std::vector<std::string> args;
    const char* file;  // the input that must stay as it was
  };
  // The first case names the input in capitals: the two names must be recognised as one file
  // regardless of case, as DOS would. The second gives no FILE, so the clash is with a default
  // that the command line does not mention.
  const Case cases[] = {
      {{"-o", "KQTRHIST.QVX", "kqtrhist.qvx"}, "kqtrhist.qvx"},
      {{"-o", "kwb.dat"}, "kwb.dat"},  // a default input
      {{"--format", "csv", "-o", "mconhist.qvx", "mconhist.qvx"}, "mconhist.qvx"},
  };
  for (const Case& c : cases) {
    // These runs work on the shared Station, so a refusal that came too late would damage the
    // input of other tests as well; the bytes are compared before and after.
    const std::string before = testkit::ReadFile(station_->msys() / c.file);
    testkit::RunResult result = Gridmap(c.args);
    EXPECT_EQ(result.exit_code, 2) << c.file;
    EXPECT_NE(result.err.find("is one of the files read"), std::string::npos) << result.err;
    EXPECT_EQ(testkit::ReadFile(station_->msys() / c.file), before);
  }
}

TEST_F(GridmapTest, CommandLineMistakesAndNothingToDraw) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"-x"}, "unknown option -x"},
      {{"-o"}, "-o needs the name of the page"},
      {{"--term", "-o", "p.html"}, "takes no -o"},
      {{"--term", "--format", "csv"}, "takes no --format"},
      {{"--format", "xml"}, "--format takes csv, json or html"},
      {{"--format"}, "--format takes csv, json or html"},
      {{"--log"}, "--log needs the name of the log"},
      {{}, "nothing to draw"},  // in an empty directory with an empty DOS_ROOT
  };
  for (const Case& c : cases) {
    // Gridmap is not used here because it would supply the Station's root, where the defaults
    // exist, and the last case needs a place without them.
    testkit::RunSpec run_spec{.program = "gridmap", .args = c.args, .cwd = scratch_.path()};
    run_spec.env = {{"DOS_ROOT", scratch_.path().string()}};
    testkit::RunResult result = testkit::Run(run_spec);
    EXPECT_EQ(result.exit_code, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

TEST_F(GridmapTest, HelpAndVersion) {
  testkit::RunResult version = Gridmap({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "gridmap (QVX station utilities) 1.0\n");
  testkit::RunResult help = Gridmap({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  // Only the start of the help is fixed, so its text can grow; the version line above is compared
  // whole.
  EXPECT_EQ(help.out.rfind("Usage: gridmap [-o PAGE] [FILE...]", 0), 0u);
}

TEST_F(GridmapTest, TheTerminalViewWithoutAColourTerminalIsPlainShades) {
  testkit::RunResult result = Gridmap({"--term", "kqtrhist.qvx"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The output is captured and is no terminal, so the colour sequences, which start with ESC, must
  // be absent.
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
  std::vector<std::string> lines = result.OutLines();
  // A grid takes at least 38 lines: title, hours, 31 days, two lines of column totals, the grand
  // total, a legend and a blank. Three make 114, above the 108 asked for, and the ASSERT also
  // covers the use of lines[0].
  ASSERT_GT(lines.size(), 3u * 36u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(lines[0], "Traffic forwarded (NTS)  (kqtrhist.qvx)");
}

}  // namespace
