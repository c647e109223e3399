#include "msgsplit/msgsplit.h"

#include <gtest/gtest.h>

#include "testkit/testkit.h"

namespace fs = std::filesystem;
using testkit::DosText;
using testkit::ReadFile;

namespace {

const std::vector<std::string> kProgress = {
    "Creating files........",      "Initializing bull file.", "Initializing sp file.",
    "Reading in msglist.dat file", "Closing files.......",
    "Thank you for using the QVX utilities!  73 de Kelv"};

testkit::RunResult RunIn(const testkit::ScratchDir& dir) {
  return testkit::Run({.program = "msgsplit", .cwd = dir.path()});
}

TEST(IsBulletinLine, FirstDollarWithinFourteenColumns) {
  EXPECT_TRUE(msgsplit::IsBulletinLine("1234 B$ ALL"));
  EXPECT_TRUE(msgsplit::IsBulletinLine("1234567890123$"));    // column 14
  EXPECT_FALSE(msgsplit::IsBulletinLine("12345678901234$"));  // column 15
  EXPECT_FALSE(msgsplit::IsBulletinLine("12345678901234$ $"));
  EXPECT_FALSE(msgsplit::IsBulletinLine("no dollar at all"));
  EXPECT_FALSE(msgsplit::IsBulletinLine(""));
}

TEST(Msgsplit, FirstRunThenSecondRunGrowsTheLists) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msglist.dat",
                     DosText({"101 B$ ALL   WW", "102 P  QK0QVX hello", "1234567890123$ x",
                              "12345678901234$ y", "103 B$ last"}));
  auto first = RunIn(dir);
  EXPECT_EQ(first.exit_code, 0) << first.out;
  EXPECT_EQ(first.OutLines(), kProgress);
  EXPECT_EQ(ReadFile(dir / "msglist.bull"),
            DosText({"", "101 B$ ALL   WW", "1234567890123$ x", "103 B$ last"}));
  EXPECT_EQ(ReadFile(dir / "msglist.sp"), DosText({"", "102 P  QK0QVX hello", "12345678901234$ y"}));
  EXPECT_FALSE(testkit::Exists(dir / "msglist.dat"));
  EXPECT_FALSE(testkit::Exists(dir / "msglist.bxx"));
  EXPECT_FALSE(testkit::Exists(dir / "msglist.sxx"));

  // At once again: the message list is gone.
  auto again = RunIn(dir);
  EXPECT_EQ(again.exit_code, 2);
  EXPECT_EQ(again.OutLines().front(), "Creating files........");
  EXPECT_EQ(again.err, "Runtime error 2 at open msglist.dat (" + (dir / "msglist.dat").string() +
                           ").\n");

  testkit::WriteFile(dir / "msglist.dat", DosText({"104 B$ more"}));
  EXPECT_EQ(RunIn(dir).exit_code, 0);
  EXPECT_EQ(ReadFile(dir / "msglist.bull"),
            DosText({"", "101 B$ ALL   WW", "1234567890123$ x", "103 B$ last", "104 B$ more"}));
  EXPECT_EQ(ReadFile(dir / "msglist.sp"), DosText({"", "102 P  QK0QVX hello", "12345678901234$ y"}));
}

TEST(Msgsplit, EmptyMessageListAddsOneEmptyLineToSp) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msglist.dat", "");
  testkit::WriteFile(dir / "msglist.sp", DosText({"old"}));
  EXPECT_EQ(RunIn(dir).exit_code, 0);
  EXPECT_EQ(ReadFile(dir / "msglist.sp"), DosText({"old", ""}));
  EXPECT_EQ(ReadFile(dir / "msglist.bull"), DosText({""}));
}

TEST(Msgsplit, MissingListChangesNothing) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msglist.bull", DosText({"b"}));
  auto run = RunIn(dir);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(ReadFile(dir / "msglist.bull"), DosText({"b"}));
  EXPECT_FALSE(testkit::Exists(dir / "msglist.sp"));
}

TEST(Msgsplit, FullDiskLeavesEveryListAsItWas) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msglist.dat", DosText({"1 B$ x", "2 P y"}));
  testkit::WriteFile(dir / "msglist.bull", DosText({"b"}));
  testkit::WriteFile(dir / "msglist.sp", DosText({"s"}));
  fs::create_symlink("/dev/full", dir / "msglist.sxx");
  auto run = RunIn(dir);
  EXPECT_EQ(run.exit_code, 101) << run.out;
  EXPECT_EQ(ReadFile(dir / "msglist.bull"), DosText({"b"}));
  EXPECT_EQ(ReadFile(dir / "msglist.sp"), DosText({"s"}));
  EXPECT_EQ(ReadFile(dir / "msglist.dat"), DosText({"1 B$ x", "2 P y"}));
}

}  // namespace
