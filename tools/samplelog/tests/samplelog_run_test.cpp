/*
 * Runs the built program as a user would and checks its output, exit code and files. Most tests
 * write a log into their own scratch directory, read it back and count what its lines hold, using
 * the shared line-reading functions instead of a parser of their own. The seeds are fixed or left
 * at the default, so a result can be repeated, but a change to the generator's draws may move the
 * counts.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/log_line.h"
#include "testkit/testkit.h"

namespace {

using testkit::RunSpec;

// The name is added last and is relative, so the file lands in the scratch directory the program
// runs in. The exit code is checked with EXPECT because ASSERT can't be used in a function that
// returns a value.
std::string MakeLog(const testkit::ScratchDir& dir, std::vector<std::string> args,
                    const std::string& name = "msys.log") {
  args.push_back(name);
  auto result = testkit::Run(RunSpec{.program = "samplelog", .args = args, .cwd = dir.path()});
  EXPECT_EQ(result.exit_code, 0) << result.out;
  return testkit::ReadFile(dir / name);
}

TEST(SampleLogTest, SameSeedSameBytesOtherSeedOtherLog) {
  testkit::ScratchDir dir;
  std::string a = MakeLog(dir, {"--seed", "7", "--days", "3"}, "a.log");
  std::string b = MakeLog(dir, {"--seed", "7", "--days", "3"}, "b.log");
  std::string c = MakeLog(dir, {"--seed", "8", "--days", "3"}, "c.log");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Standard output gets the same bytes as a file.
  auto piped =
      testkit::Run(RunSpec{.program = "samplelog", .args = {"--seed", "7", "--days", "3", "-"}});
  EXPECT_EQ(piped.out, a);
}

TEST(SampleLogTest, HoldsEverythingTheReadersInterpret) {
  testkit::ScratchDir dir;
  std::string text = MakeLog(dir, {"--seed", "3", "--days", "10"});
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  auto lines = testkit::DosLines(text);
  std::map<std::string_view, int> events;
  std::set<char> kinds;
  int refused = 0, house_cleaning = 0, early_tf = 0, station_numbers = 0;
  int blank_days = 0, zero_days = 0, damaged = 0, long_lines = 0;
  const std::string_view keywords[] = {common::kMsgIn,   common::kMsgFwd, common::kMsgRead,
                                       common::kMsgKill, common::kBbs,    common::kBye};
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find('\r'), std::string::npos);
    // 0x1a marks the end of a text file under DOS, so one inside a line could cut the log short
    // for a reader.
    EXPECT_EQ(line.find('\x1a'), std::string::npos);
    for (auto keyword : keywords) {
      if (common::IsEvent(line, keyword))
        ++events[keyword];
    }
    bool message = common::IsEvent(line, common::kMsgIn) || common::IsEvent(line, common::kMsgFwd);
    if (message)
      kinds.insert(static_cast<char>(common::MessageKind(line)));
    if (line.find("(REJ)") != std::string::npos)
      ++refused;
    if (common::IsEvent(line, common::kMsgKill) && line.find("HClean") != std::string::npos) {
      ++house_cleaning;
    }
    size_t tf = line.find(" TF ");
    // The flag after the type stands near position 48, while the " TF " inside a traffic title
    // comes after position 90. The bound of 60 separates the two.
    if (common::IsEvent(line, common::kMsgKill) && tf != std::string::npos && tf + 1 <= 60) {
      ++early_tf;
    }
    if (common::IsEvent(line, common::kBbs) &&
        common::WordAt(line, common::CallSignColumn(common::kBbs)).find('-') !=
            std::string_view::npos) {
      ++station_numbers;
    }
    // Days 1 to 9 of June come in both forms here: the 2nd, 5th and 8th with a zero, the others
    // with a blank.
    if (line.size() >= 10 && line[8] == ' ')
      ++blank_days;
    if (line.size() >= 10 && line[8] == '0')
      ++zero_days;
    int day = common::DayOfLine(line), hour = common::HourOfLine(line);
    // Counts damage that shows in the stamp: a line cut within it, or a day or hour out of range.
    // Lines with noise or run together keep a good stamp and are not counted.
    if (line.size() < 24 || day < 1 || day > 31 || hour < 0 || hour > 23)
      ++damaged;
    if (line.size() > 255)
      ++long_lines;
  }
  for (auto keyword : keywords) EXPECT_GT(events[keyword], 0) << keyword;
  EXPECT_EQ(kinds, (std::set<char>{'B', 'P', 'R', 'T', 'X'}));
  EXPECT_GT(refused, 0);
  EXPECT_GT(house_cleaning, 0);
  EXPECT_GT(early_tf, 0);
  EXPECT_GT(station_numbers, 0);
  EXPECT_GT(blank_days, 0);
  EXPECT_GT(zero_days, 0);
  EXPECT_GT(damaged, 0);
  EXPECT_LT(damaged, 20);  // one a day at most
  (void)long_lines;        // the overlong kind shows only in some logs
}

TEST(SampleLogTest, HubForwardsAQuarterOfItsLinesManyWithTheKeywordInTheTitle) {
  testkit::ScratchDir dir;
  const std::vector<std::string> lines =
      testkit::DosLines(MakeLog(dir, {"--seed", "5", "--days", "30", "--profile", "hub"}));
  size_t forwardings = 0;
  size_t keyword_again = 0;
  for (const std::string& line : lines) {
    if (!common::IsEvent(line, common::kMsgFwd))
      continue;
    ++forwardings;
    // The event's own keyword begins at index 25, so a search from 26 can't find it again and
    // finds just a repeat further on.
    keyword_again += line.find(common::kMsgFwd, 26) != std::string::npos;
  }
  // The share of forwardings may lie between 22 and 28 in 100.
  EXPECT_NEAR(static_cast<double>(forwardings) / static_cast<double>(lines.size()), 0.25, 0.03);
  EXPECT_GT(keyword_again, forwardings / 4);
}

TEST(SampleLogTest, StopsAtALineCountOrASize) {
  testkit::ScratchDir dir;
  EXPECT_EQ(testkit::DosLines(MakeLog(dir, {"--lines", "1234"})).size(), 1234u);
  // Seven default days would end far short of 1 MiB, so this also shows that a size limit lifts
  // the limit of days. Damage is off because an overlong line could pass the margin of 300 bytes
  // checked below.
  std::string sized = MakeLog(dir, {"--mib", "1", "--no-damage"});
  EXPECT_GE(sized.size(), 1u << 20);
  EXPECT_LT(sized.size(), (1u << 20) + 300);
}

TEST(SampleLogTest, HelpAndBadOptions) {
  auto help = testkit::Run(RunSpec{.program = "samplelog", .args = {"--help"}});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: samplelog"), std::string::npos);
  // One case for each kind of error: a value that is no number, a day the month doesn't have, an
  // unknown option and a missing value. The first spells out its type because the list's element
  // type is deduced from it.
  for (std::vector<std::string> args : {std::vector<std::string>{"--days", "x"},
                                        {"--start", "1991-02-30"},
                                        {"--frobnicate", "1"},
                                        {"--lines"}}) {
    testkit::ScratchDir dir;
    auto bad = testkit::Run(RunSpec{.program = "samplelog", .args = args, .cwd = dir.path()});
    EXPECT_EQ(bad.exit_code, 2) << args[0];
    EXPECT_NE(bad.out.find("samplelog: "), std::string::npos);
    // The command line is checked before the output is opened, so not even an empty file may
    // appear.
    EXPECT_FALSE(testkit::Exists(dir / "msys.log"));
  }
}

}  // namespace
