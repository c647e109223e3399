/*
 * Runs the msgsplit program in a scratch directory and judges it by its exit code, its console
 * output and the files it leaves behind. A test writes the lists its case needs, starts the
 * program there, and compares the files afterwards with the DOS text of the expected lines. Order
 * counts throughout: the old lines of a running list come first, the newly sorted ones after them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace fs = std::filesystem;
using testkit::DosText;
using testkit::ReadFile;

namespace {

// A run that finishes prints all six lines; one that finds no message list stops after the first,
// and one that finds a Ctrl-Z inside stops after the fourth.
const std::vector<std::string> kProgress = {
    "Creating files........", "Initializing bull file.",
    "Initializing sp file.",  "Reading in msglist.dat file",
    "Closing files.......",   "Thank you for using the QVX utilities!  73 de Kelv"};

testkit::RunResult RunIn(const testkit::ScratchDir& dir) {
  return testkit::Run({.program = "msgsplit", .cwd = dir.path()});
}

TEST(Msgsplit, FirstRunThenSecondRunGrowsTheLists) {
  testkit::ScratchDir dir;
  // The limit is tested at its edge: in the third line the dollar has index 13, which is below 14,
  // so the line is a bulletin; in the fourth it has index 14 and the line goes to msglist.sp, as
  // does the second, which has no dollar.
  testkit::WriteFile(dir / "msglist.dat",
                     DosText({"101 B$ ALL   WW", "102 P  QK0QVX hello", "1234567890123$ x",
                              "12345678901234$ y", "103 B$ last"}));
  auto first = RunIn(dir);
  EXPECT_EQ(first.exit_code, 0) << first.out;
  EXPECT_EQ(first.OutLines(), kProgress);
  EXPECT_EQ(ReadFile(dir / "msglist.bull"),
            DosText({"", "101 B$ ALL   WW", "1234567890123$ x", "103 B$ last"}));
  EXPECT_EQ(ReadFile(dir / "msglist.sp"),
            DosText({"", "102 P  QK0QVX hello", "12345678901234$ y"}));
  EXPECT_FALSE(testkit::Exists(dir / "msglist.dat"));
  EXPECT_FALSE(testkit::Exists(dir / "msglist.bxx"));
  EXPECT_FALSE(testkit::Exists(dir / "msglist.sxx"));

  // At once again: the message list is gone.
  auto again = RunIn(dir);
  EXPECT_EQ(again.exit_code, 2);
  EXPECT_EQ(again.OutLines().front(), "Creating files........");
  EXPECT_EQ(again.err,
            "Runtime error 2 at open msglist.dat (" + (dir / "msglist.dat").string() + ").\n");

  testkit::WriteFile(dir / "msglist.dat", DosText({"104 B$ more"}));
  EXPECT_EQ(RunIn(dir).exit_code, 0);
  // No second empty line appears, since the list now exists and is copied as it stands before the
  // new line is added.
  EXPECT_EQ(ReadFile(dir / "msglist.bull"),
            DosText({"", "101 B$ ALL   WW", "1234567890123$ x", "103 B$ last", "104 B$ more"}));
  EXPECT_EQ(ReadFile(dir / "msglist.sp"),
            DosText({"", "102 P  QK0QVX hello", "12345678901234$ y"}));
}

TEST(Msgsplit, EmptyMessageListAddsOneEmptyLineToSp) {
  testkit::ScratchDir dir;
  // An empty file still reads as one empty line, and that line has no dollar, so it goes to
  // msglist.sp.
  testkit::WriteFile(dir / "msglist.dat", "");
  testkit::WriteFile(dir / "msglist.sp", DosText({"old"}));
  EXPECT_EQ(RunIn(dir).exit_code, 0);
  EXPECT_EQ(ReadFile(dir / "msglist.sp"), DosText({"old", ""}));
  // This list did not exist, so the one empty line here is its starting line, not the one read.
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

// Leftovers of a killed run are made anew; a link planted at a new list's name is never
// followed and changes nothing.
TEST(Msgsplit, NewListNamesAreNeverFollowed) {
  // An empty link_to stands for an ordinary leftover file; the others are links to a file that
  // exists, to one that does not, and to a device whose writes fail for lack of space.
  for (std::string planted : {"msglist.bxx", "msglist.sxx"}) {
    for (std::string link_to : {"", "../victim", "../nothing", "/dev/full"}) {
      SCOPED_TRACE(planted + " -> " + link_to);
      testkit::ScratchDir scratch;
      // The run works one level down so that the ../ targets still fall inside the scratch
      // directory.
      const fs::path dir = scratch / "work";
      fs::create_directories(dir);
      testkit::WriteFile(scratch / "victim", "someone else's\n");
      testkit::WriteFile(dir / "msglist.dat", DosText({"1 B$ x", "2 P y"}));
      testkit::WriteFile(dir / "msglist.bull", DosText({"b"}));
      testkit::WriteFile(dir / "msglist.sp", DosText({"s"}));
      if (link_to.empty()) {
        testkit::WriteFile(dir / planted, "half of an earlier run");
      } else {
        fs::create_symlink(link_to, dir / planted);
      }
      auto run = testkit::Run({.program = "msgsplit", .cwd = dir});
      EXPECT_EQ(ReadFile(scratch / "victim"), "someone else's\n");
      EXPECT_FALSE(testkit::Exists(scratch / "nothing"));
      // symlink_status looks at the link itself, so a link to nothing counts as existing too. With
      // msglist.sxx planted, msglist.bxx has its turn first and must be gone again after the
      // failure.
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "msglist.bxx")) && planted != "msglist.bxx");
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "msglist.sxx")) && planted != "msglist.sxx");
      if (link_to.empty()) {
        EXPECT_EQ(run.exit_code, 0) << run.out;
        EXPECT_EQ(ReadFile(dir / "msglist.bull"), DosText({"b", "1 B$ x"}));
        EXPECT_EQ(ReadFile(dir / "msglist.sp"), DosText({"s", "2 P y"}));
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / planted)));
        continue;
      }
      EXPECT_EQ(run.exit_code, 5) << run.out;
      ASSERT_FALSE(run.ErrLines().empty());
      EXPECT_EQ(run.ErrLines().back().rfind("Runtime error 5 at create " + planted + " (", 0), 0u)
          << run.err;
      EXPECT_TRUE(fs::is_symlink(dir / planted));
      EXPECT_EQ(ReadFile(dir / "msglist.bull"), DosText({"b"}));
      EXPECT_EQ(ReadFile(dir / "msglist.sp"), DosText({"s"}));
      EXPECT_EQ(ReadFile(dir / "msglist.dat"), DosText({"1 B$ x", "2 P y"}));
    }
  }
}

// The lines are moved and msglist.dat erased: no byte may be left behind. A long line
// goes whole; a Ctrl-Z at the very end is the DOS end mark.
TEST(Msgsplit, LongLinesGoWhole) {
  testkit::ScratchDir dir;
  const std::string long_bulletin = "105 B$ " + std::string(600, 't');
  // The dollar stands at index 307, far past the limit, so the whole line goes to msglist.sp.
  const std::string long_other = "106 P  " + std::string(300, 'p') + "$";
  testkit::WriteFile(dir / "msglist.dat", DosText({long_bulletin, long_other}) + "\x1a");
  testkit::WriteFile(dir / "msglist.bull", DosText({"", std::string(400, 'b')}));
  EXPECT_EQ(RunIn(dir).exit_code, 0);
  EXPECT_EQ(ReadFile(dir / "msglist.bull"), DosText({"", std::string(400, 'b'), long_bulletin}));
  EXPECT_EQ(ReadFile(dir / "msglist.sp"), DosText({"", long_other}));
}

// A Ctrl-Z in a line (a title from a remote user) would end a running list for every DOS
// reader: the run stops and changes nothing.
TEST(Msgsplit, CtrlZInsideStopsTheRunChangingNothing) {
  for (std::string file : {"msglist.dat", "msglist.bull", "msglist.sp"}) {
    SCOPED_TRACE(file);
    testkit::ScratchDir dir;
    testkit::WriteFile(dir / "msglist.dat", DosText({"1 B$ x", "2 P y"}));
    testkit::WriteFile(dir / "msglist.bull", DosText({"b"}));
    testkit::WriteFile(dir / "msglist.sp", DosText({"s"}));
    // Replaces one of the three files just written. The hex escape ends at the t, which is no hex
    // digit; a letter from a to f there would become part of it.
    testkit::WriteFile(dir / file, DosText({"3 B$ ti\x1atle", "4 P after"}));
    const std::string dat = ReadFile(dir / "msglist.dat");
    const std::string bull = ReadFile(dir / "msglist.bull");
    const std::string sp = ReadFile(dir / "msglist.sp");
    auto run = RunIn(dir);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.ErrLines().back(), file + " holds a Ctrl-Z before its end; nothing was changed.");
    EXPECT_EQ(ReadFile(dir / "msglist.dat"), dat);
    EXPECT_EQ(ReadFile(dir / "msglist.bull"), bull);
    EXPECT_EQ(ReadFile(dir / "msglist.sp"), sp);
    // The new lists are already written when the Ctrl-Z is reported, so they must be taken away
    // again.
    EXPECT_FALSE(testkit::Exists(dir / "msglist.bxx"));
    EXPECT_FALSE(testkit::Exists(dir / "msglist.sxx"));
  }
}

// Before the first run the lists do not exist yet: a run that stops makes none of them.
TEST(Msgsplit, CtrlZInsideBeforeTheFirstRunMakesNoList) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msglist.dat", DosText({"1 B$ x", "3 B$ ti\x1atle"}));
  auto run = RunIn(dir);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.ErrLines().back(),
            "msglist.dat holds a Ctrl-Z before its end; nothing was changed.");
  // Listing the directory catches any name left behind, not only the expected ones.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"msglist.dat"});
}

}  // namespace
