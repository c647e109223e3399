// The calls on a tree of report folders, where a planted link must never lead a call away.
#include "platform/dir_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/file_writer.h"
#include "platform/run_time_error.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

// Turns the outcome of a call into a number that a test can compare: that of the RunTimeError it
// throws, or 0 when it returns. Another kind of exception is not caught here and fails the test.
int ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::RunTimeError& error) {
    return error.number;
  }
  return 0;
}

TEST(DirTree, MakesDirectoriesButRefusesALinkAtTheLastName) {
  testkit::ScratchDir scratch;
  platform::MakeDirectories(scratch / "a" / "b" / "c");
  EXPECT_TRUE(fs::is_directory(scratch / "a" / "b" / "c"));
  platform::MakeDirectories(scratch / "a" / "b" / "c");  // there already

  fs::create_directory(scratch / "elsewhere");
  fs::create_directory_symlink(scratch / "elsewhere", scratch / "a" / "planted");
  // The link leads to a real directory, so a check that follows links would find nothing wrong;
  // the refusal has to come from looking at the name itself.
  EXPECT_EQ(ErrorOf([&] { platform::MakeDirectories(scratch / "a" / "planted"); }),
            platform::kAccessDenied);
  // A link on the way is the station's own: the directory is made behind it.
  platform::MakeDirectories(scratch / "a" / "planted" / "d");
  EXPECT_TRUE(fs::is_directory(scratch / "elsewhere" / "d"));
  testkit::WriteFile(scratch / "file", "x");
  // A plain file on the way cannot hold "d", and the error tells of the path, not of refused
  // access.
  EXPECT_EQ(ErrorOf([&] { platform::MakeDirectories(scratch / "file" / "d"); }),
            platform::kPathNotFound);
}

TEST(DirTree, PointsALinkInOneStepAndNeverOverADirectory) {
  testkit::ScratchDir scratch;
  platform::PointLink(scratch.path(), "latest", "2027-01-01");
  // Nothing of that name exists here, so the link is read and not followed.
  EXPECT_EQ(fs::read_symlink(scratch / "latest"), "2027-01-01");
  platform::PointLink(scratch.path(), "latest", "2027-01-02");
  EXPECT_EQ(fs::read_symlink(scratch / "latest"), "2027-01-02");
  EXPECT_EQ(platform::EntriesOf(scratch.path()).size(), 1u);  // no temporary left

  fs::create_directory(scratch / "kept");
  testkit::WriteFile(scratch / "kept" / "report.txt", "r");
  // Which error comes does not matter here, only that one does; the report inside must still be
  // there afterwards.
  EXPECT_NE(ErrorOf([&] { platform::PointLink(scratch.path(), "kept", "2027-01-02"); }), 0);
  EXPECT_EQ(testkit::ReadFile(scratch / "kept" / "report.txt"), "r");
}

TEST(DirTree, AppendsToAFileButNeverThroughALink) {
  testkit::ScratchDir scratch;
  // The first pass creates the file and the second finds it there, so both lines stay only if the
  // second open does not cut it.
  for (const char* text : {"one\n", "two\n"}) {
    platform::FileWriter log = platform::AppendTo(scratch.path(), "day.log");
    log.Write(text);
    log.Close();
  }
  EXPECT_EQ(testkit::ReadFile(scratch / "day.log"), "one\ntwo\n");

  testkit::WriteFile(scratch / "victim", "keep\n");
  fs::create_symlink(scratch / "victim", scratch / "planted.log");
  EXPECT_NE(ErrorOf([&] { platform::AppendTo(scratch.path(), "planted.log"); }), 0);
  EXPECT_EQ(testkit::ReadFile(scratch / "victim"), "keep\n");
  // A pipe at the name would hold the run up until someone reads it.
  ASSERT_EQ(::mkfifo((scratch / "pipe.log").c_str(), 0600), 0);
  EXPECT_NE(ErrorOf([&] { platform::AppendTo(scratch.path(), "pipe.log"); }), 0);
}

TEST(DirTree, ListsEntriesAsTheyStand) {
  testkit::ScratchDir scratch;
  fs::create_directory(scratch / "d");
  testkit::WriteFile(scratch / "f", "");
  fs::create_symlink(scratch / "d", scratch / "l");
  fs::create_symlink(scratch / "nowhere", scratch / "m");
  // The checks go by place, so they need the entries in name order: d, f, l, m. A link counts as a
  // link, whether it leads to a directory or nowhere.
  std::vector<platform::TreeEntry> entries = platform::EntriesOf(scratch.path());
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].kind, platform::EntryKind::kDirectory);
  EXPECT_EQ(entries[1].kind, platform::EntryKind::kFile);
  EXPECT_EQ(entries[2].kind, platform::EntryKind::kLink);
  EXPECT_EQ(entries[3].kind, platform::EntryKind::kLink);
}

}  // namespace
