// The batch's own files in the reports directory, among others that it must leave alone.
#include "daily/reports.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace daily {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

TEST(Reports, RemovesOnlyOldDatedFoldersAndLogsAndNeverFollowsALink) {
  testkit::ScratchDir scratch;
  const fs::path reports = scratch / "reports";
  const fs::path outside = scratch / "outside";
  fs::create_directories(outside / "2026-01-01");
  testkit::WriteFile(outside / "keep.txt", "station file\n");
  // The count of 2 passed below includes the given day: for 2026-12-31 the 30th and 31st stay, and
  // the 29th is the newest to go.
  for (const char* day : {"2026-12-20", "2026-12-29", "2026-12-30", "2026-12-31"}) {
    fs::create_directories(reports / day);
    testkit::WriteFile(reports / day / "kqtr.txt", "tables\n");
    testkit::WriteFile(reports / "log" / (std::string(day) + ".log"), "run\n");
  }
  // An old dated folder holding a link out of the tree; old-looking names that are no
  // batch's: a link, a plain file, a log of another name.
  fs::create_directory_symlink(outside, reports / "2026-12-20" / "away");
  // A check that follows links sees a directory here, so only asking about the link itself tells
  // it from an old dated folder.
  fs::create_directory_symlink(outside, reports / "2026-11-01");
  testkit::WriteFile(reports / "2026-11-02", "a file\n");
  testkit::WriteFile(reports / "log" / "2026-11-02.txt", "notes\n");
  fs::create_symlink(outside / "keep.txt", reports / "log" / "2026-11-03.log");
  testkit::WriteFile(reports / "kqtr.txt", "the old batch's\n");

  RemoveOldReports(reports, sys_days{2026y / 12 / 31}, 2);

  EXPECT_FALSE(fs::exists(reports / "2026-12-20"));
  EXPECT_FALSE(fs::exists(reports / "2026-12-29"));
  EXPECT_FALSE(fs::exists(reports / "log" / "2026-12-29.log"));
  for (const char* kept : {"2026-12-30/kqtr.txt", "2026-12-31", "log/2026-12-30.log",
                           "log/2026-12-31.log", "2026-11-02", "log/2026-11-02.txt", "kqtr.txt"})
    EXPECT_TRUE(fs::exists(reports / kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(reports / "2026-11-01"));
  EXPECT_TRUE(fs::is_symlink(reports / "log" / "2026-11-03.log"));
  // Removal through either directory link would have emptied this directory, so its folder and the
  // bytes of its file show that it stopped at the links.
  EXPECT_TRUE(fs::exists(outside / "2026-01-01"));
  EXPECT_EQ(testkit::ReadFile(outside / "keep.txt"), "station file\n");
}

TEST(Reports, NamesTheNewestDatedFolderAndWritesTheAgreedRecord) {
  testkit::ScratchDir scratch;
  fs::create_directories(scratch / "2027-01-05");
  fs::create_directories(scratch / "2026-12-31");
  // The link bears the latest date, so if links counted, both calls below would answer 2030-01-01.
  fs::create_directory_symlink(scratch / "2026-12-31", scratch / "2030-01-01");
  // The date passed in competes with the folders: 2027-01-05 beats 2027-01-02, but 2027-01-09
  // beats both folders and comes back although none has that name.
  EXPECT_EQ(NewestDatedFolder(scratch.path(), "2027-01-02"), "2027-01-05");
  EXPECT_EQ(NewestDatedFolder(scratch.path(), "2027-01-09"), "2027-01-09");

  // Each program's name and two numbers become one line, in the order given: {"q7files", 1, 3}
  // ends the text as "q7files 1 3".
  EXPECT_EQ(LastRunText("2026-12-31T02:10:00+01:00", "2026-12-31T02:10:04+01:00",
                        {{"kqtr", 0, 1}, {"q7files", 1, 3}}),
            "started 2026-12-31T02:10:00+01:00\nfinished 2026-12-31T02:10:04+01:00\n"
            "kqtr 0 1\nq7files 1 3\n");
}

}  // namespace
}  // namespace daily
