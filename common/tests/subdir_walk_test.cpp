/*
 * Checks the order in which RunSubdirWalk announces, enters and leaves the directories below a
 * base directory, and what it does when one is missing. The fixture builds a SubdirWalk whose
 * callbacks append to events_, so a single list shows progress lines, visits and the end action in
 * sequence. Tests create the directories first, adjust the walk's callbacks where needed, run it
 * and compare the list. The walk changes the process's current directory, which the fixture
 * restores.
 */
#include "common/subdir_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/message_file.h"
#include "platform/dos_path.h"
#include "platform/run_time_error.h"
#include "testkit/testkit.h"

namespace common {
namespace {

namespace fs = std::filesystem;

// Walks below a scratch directory, named by its Linux path, and records what happens in
// the order it happens. The test's current directory is put back afterwards.
class SubdirWalkTest : public ::testing::Test {
 protected:
  SubdirWalkTest() : original_dir_(fs::current_path()), base_(scratch_ / "mail.bak") {
    fs::create_directory(base_);
  }
  // Runs before the members are destroyed, so the process has left the scratch directory by the
  // time scratch_ goes.
  ~SubdirWalkTest() override { platform::ChangeDir(original_dir_.string()); }

  void MakeDir(const std::string& name) { fs::create_directory(base_ / name); }

  // The callbacks hold this fixture's pointer, so the walk must not outlive the test.
  SubdirWalk Walk(const std::string& pattern, int skip, bool extra_visit) {
    SubdirWalk walk;
    walk.base_dir = base_.string();
    walk.dir_pattern = pattern;
    walk.path_prefix = base_.string() + "/";
    walk.skip = skip;
    walk.progress_line = [this](const std::string& path) {
      // The base path is cut off to keep expectations free of the scratch name: the prefix with
      // MSG10 gives "cd /MSG10", the bare prefix "cd /".
      events_.push_back("cd " + path.substr(base_.string().size()));
    };
    walk.per_directory = [this](DirectoryVisit&) {
      // Takes the real current directory, not the announced path, and so proves that the walk
      // entered it.
      events_.push_back("in " + fs::current_path().filename().string());
    };
    walk.end_action = [this] { events_.push_back("end"); };
    walk.extra_visit = extra_visit;
    return walk;
  }

  fs::path original_dir_;
  // Must stay declared before base_, which is initialized from it.
  testkit::ScratchDir scratch_;
  fs::path base_;
  std::vector<std::string> events_;
};

TEST_F(SubdirWalkTest, VisitsMatchingDirectoriesThenTheBarePrefix) {
  MakeDir("MSG2");
  MakeDir("MSG10");
  MakeDir("msg3");
  MakeDir("MSG4.OLD");  // has an extension
  MakeDir("OTHER");
  // Its name fits the pattern, so only its being a file can keep it out of the walk.
  testkit::WriteFile(base_ / "MSG5", "a plain file\r\n");
  EXPECT_EQ(RunSubdirWalk(Walk("MSG*.", 0, true)), 0);
  // Search order (names sorted as the directory search gives them), not numeric order.
  EXPECT_EQ(events_, (std::vector<std::string>{"cd /MSG10", "in MSG10", "cd /MSG2", "in MSG2",
                                               "cd /msg3", "in msg3", "cd /", "end"}));
}

TEST_F(SubdirWalkTest, SkipsDotEntriesAndEndsWithoutExtraVisit) {
  MakeDir("SALE");
  MakeDir("SYSOP");
  // The "*.*" search also finds "." and "..", and a skip of 2 passes over them, so both real
  // directories are still visited.
  SubdirWalk walk = Walk("*.*", 2, false);
  walk.after_directory = [this] { events_.push_back("after"); };
  EXPECT_EQ(RunSubdirWalk(walk), 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"cd /SALE", "in SALE", "after", "cd /SYSOP",
                                               "in SYSOP", "after"}));
}

TEST_F(SubdirWalkTest, NoSubdirectories) {
  EXPECT_EQ(RunSubdirWalk(Walk("MSG*.", 0, true)), 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"cd /", "end"}));
  events_.clear();
  EXPECT_EQ(RunSubdirWalk(Walk("*.*", 2, false)), 0);
  EXPECT_TRUE(events_.empty());
  // The walk leaves the base as current directory even when there was nothing to visit.
  EXPECT_EQ(fs::current_path(), base_);
}

TEST_F(SubdirWalkTest, DirectoryThatCannotBeEnteredRunsTheEndActionAtOnce) {
  MakeDir("MSG1");
  MakeDir("MSG2");
  MakeDir("MSG3");
  SubdirWalk walk = Walk("MSG*.", 0, true);
  // The second directory disappears while the first is visited.
  walk.per_directory = [this](DirectoryVisit&) {
    events_.push_back("in " + fs::current_path().filename().string());
    // fs::remove takes only an empty directory, so nothing may be created in MSG2 beforehand.
    fs::remove(base_ / "MSG2");
  };
  EXPECT_EQ(RunSubdirWalk(walk), 0);
  // MSG2 is announced before the attempt to enter it. The failure then skips MSG3 and the
  // bare-prefix line, yet the end action runs and the result is still 0.
  EXPECT_EQ(events_, (std::vector<std::string>{"cd /MSG1", "in MSG1", "cd /MSG2", "end"}));
}

TEST_F(SubdirWalkTest, VisitsMoreDirectoriesThanTheOldNameTableHeld) {
  for (int i = 0; i < 150; ++i) MakeDir("MSG" + std::to_string(1000 + i));
  int visits = 0;
  SubdirWalk walk = Walk("MSG*.", 0, true);
  walk.per_directory = [&visits](DirectoryVisit&) { ++visits; };
  RunSubdirWalk(walk);
  EXPECT_EQ(visits, 150);
}

TEST_F(SubdirWalkTest, MissingBaseDirectoryEndsWithError3) {
  SubdirWalk walk = Walk("MSG*.", 0, true);
  walk.base_dir = (scratch_ / "none").string();
  try {
    RunSubdirWalk(walk);
    FAIL() << "no error";
  } catch (const platform::RunTimeError& error) {
    EXPECT_EQ(error.number, platform::kPathNotFound);
  }
  // Unlike a vanished subdirectory, a missing base ends the run before any callback, the end
  // action included.
  EXPECT_TRUE(events_.empty());
}

TEST_F(SubdirWalkTest, MessageFilesArePlainVisibleFilesInSearchOrder) {
  MakeDir("MSG1");
  fs::path dir = base_ / "MSG1";
  for (const char* name : {"msg20.dat", "MSG03.DAT", ".hidden", "msg1.txt"}) {
    testkit::WriteFile(dir / name, "x\r\n");
  }
  // A directory whose name fits both patterns; neither listing may contain it, nor the dot file,
  // even under "*.*".
  fs::create_directory(dir / "msg9.dat");
  std::vector<std::vector<std::string>> listed;
  for (const char* pattern : {"*.*", "msg*.dat"}) {
    SubdirWalk walk = Walk("MSG*.", 0, false);
    walk.file_pattern = pattern;
    walk.per_directory = [&listed](DirectoryVisit& visit) {
      std::vector<std::string> files;
      EXPECT_TRUE(visit.ListFiles(files));
      listed.push_back(files);
    };
    EXPECT_EQ(RunSubdirWalk(walk), 0);
  }
  // The lower-case pattern "msg*.dat" also finds MSG03.DAT, so case does not count in matching.
  EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{{"MSG03.DAT", "msg1.txt", "msg20.dat"},
                                                           {"MSG03.DAT", "msg20.dat"}}));
}

}  // namespace
}  // namespace common
