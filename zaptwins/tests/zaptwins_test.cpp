#include "zaptwins/zaptwins.h"

#include <gtest/gtest.h>

#include "testkit/testkit.h"

namespace fs = std::filesystem;
using testkit::DosText;

namespace {

TEST(TwinTest, EqualNonEmptyLinesOnly) {
  EXPECT_TRUE(zaptwins::TwinTest("A", "A"));
  EXPECT_FALSE(zaptwins::TwinTest("", ""));
  EXPECT_FALSE(zaptwins::TwinTest("a", "A"));
  EXPECT_FALSE(zaptwins::TwinTest("A", "A "));
}

struct DropCase {
  const char* name;
  std::string input;
  std::string output;
  int dropped;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DropTwins : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropTwins, RewritesTheFileInPlace) {
  const DropCase& c = GetParam();
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "list.txt", c.input);
  auto run = testkit::Run({.program = "zaptwins", .args = {"list.txt"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(testkit::ReadFile(dir / "list.txt"), c.output);
  EXPECT_FALSE(testkit::Exists(dir / "dupes.du#"));
  auto lines = run.OutLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "**********************************************");
  EXPECT_EQ(lines.size(), 3u + static_cast<size_t>(c.dropped));
  EXPECT_EQ(lines.back(), std::to_string(c.dropped) + " Match(es) found and deleted in list.txt.");
  for (int i = 0; i < c.dropped; ++i) EXPECT_EQ(lines[2 + i], "Match found....");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropTwins,
    ::testing::Values(
        DropCase{"TwinsAtADistanceStay", DosText({"A", "A", "B", "A"}), DosText({"A", "B", "A"}), 1},
        DropCase{"ThreeInARow", DosText({"X", "X", "X"}), DosText({"X"}), 2},
        DropCase{"EmptyLinesStay", DosText({"A", "", "", "B"}), DosText({"A", "", "", "B"}), 0},
        DropCase{"LastLineTwin", "A\r\nB\r\nB", DosText({"A", "B"}), 1},
        DropCase{"FirstLineEqualToStartingValue",
                 DosText({"#### ***** )))((($$$@@@%%%!!!&&&(((+++ ", "x"}), DosText({"x"}), 1},
        DropCase{"CaseMatters", DosText({"abc", "ABC"}), DosText({"abc", "ABC"}), 0},
        DropCase{"NoTwins", "one\ntwo\n", DosText({"one", "two"}), 0},
        DropCase{"EmptyFile", "", DosText({""}), 0}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(Zaptwins, AsksForTheNameWithoutAParameter) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "calls.srt", DosText({"K1", "K1"}));
  auto run = testkit::Run({.program = "zaptwins", .cwd = dir.path(), .input = "calls.srt\n"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.OutLines().front(), "Input file?");
  EXPECT_EQ(testkit::ReadFile(dir / "calls.srt"), DosText({"K1"}));
}

TEST(Zaptwins, QuestionMarkShowsHelp) {
  testkit::ScratchDir dir;
  auto run = testkit::Run({.program = "zaptwins", .args = {"?"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 0);
  auto lines = run.OutLines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "**********************************************");
  EXPECT_EQ(lines[2], "This program needs as its input a file that has been sorted in any order.  The");
  EXPECT_EQ(lines[6], "as the original file.");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Zaptwins, MissingInputIsError2AndCreatesNothing) {
  testkit::ScratchDir dir;
  auto run = testkit::Run({.program = "zaptwins", .args = {"none.txt"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err,
            "Runtime error 2 at open none.txt (" + (dir.path() / "none.txt").string() + ").\n");
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // Standard input that ends at the prompt gives no name: the same report.
  auto closed = testkit::Run({.program = "zaptwins", .cwd = dir.path()});
  EXPECT_EQ(closed.exit_code, 2);
}

TEST(Zaptwins, LongLinuxNameIsNotCut) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "a-long-file-name.sorted", DosText({"x", "x"}));
  testkit::WriteFile(dir / "a-long-file-", DosText({"other"}));
  auto run = testkit::Run({.program = "zaptwins", .args = {"a-long-file-name.sorted"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(testkit::ReadFile(dir / "a-long-file-name.sorted"), DosText({"x"}));
  EXPECT_EQ(testkit::ReadFile(dir / "a-long-file-"), DosText({"other"}));
}

TEST(Zaptwins, FullDiskLeavesTheInputWhole) {
  testkit::ScratchDir dir;
  std::string original = DosText({"a", "a", "b"});
  testkit::WriteFile(dir / "list.txt", original);
  fs::create_symlink("/dev/full", dir / "dupes.du#");
  auto run = testkit::Run({.program = "zaptwins", .args = {"list.txt"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 101) << run.out;
  EXPECT_EQ(testkit::ReadFile(dir / "list.txt"), original);
}

TEST(Zaptwins, InputInAnotherDirectoryKeepsItsModeAndLink) {
  testkit::ScratchDir dir;
  fs::create_directories(dir / "data");
  testkit::WriteFile(dir / "data" / "real.lst", DosText({"q", "q"}));
  fs::permissions(dir / "data" / "real.lst", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real.lst", dir / "data" / "link.lst");
  auto run = testkit::Run({.program = "zaptwins", .args = {"data/link.lst"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(fs::is_symlink(dir / "data" / "link.lst"));
  EXPECT_EQ(testkit::ReadFile(dir / "data" / "real.lst"), DosText({"q"}));
  EXPECT_EQ(fs::status(dir / "data" / "real.lst").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
