/*
 * Runs the sampletree program as a child process on scratch directories and judges it by its exit
 * code, its output and the files it leaves. Grow fixes every option but root and seed, so two runs
 * can differ only in those. TreeFiles turns a finished tree into a map that can be compared whole
 * or searched by path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "common/message_header.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// Every file of a tree, by its path below the root.
std::map<std::string, std::string> TreeFiles(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      // Keys are relative to the root, so trees grown in different scratch directories compare
      // equal.
      files[fs::relative(entry.path(), root).string()] = testkit::ReadFile(entry.path());
    }
  }
  return files;
}

testkit::RunResult Grow(const fs::path& root, const std::string& seed) {
  return testkit::Run({.program = "sampletree",
                       .args = {"--root", root.string(), "--seed", seed, "--dirs", "2",
                                "--messages", "30", "--today", "1992-03-12"}});
}

TEST(SampleTreeTest, SameSeedGivesTheSameTree) {
  testkit::ScratchDir a, b, c;
  ASSERT_EQ(Grow(a.path(), "7").exit_code, 0);
  ASSERT_EQ(Grow(b.path(), "7").exit_code, 0);
  ASSERT_EQ(Grow(c.path(), "8").exit_code, 0);
  auto files = TreeFiles(a.path());
  EXPECT_EQ(files, TreeFiles(b.path()));
  // Without this a program that ignored its seed would pass.
  EXPECT_NE(files, TreeFiles(c.path()));
  EXPECT_TRUE(files.contains("msys/pas/q7files.dat"));
  // The maps hold names and contents only, so file times need their own check.
  EXPECT_EQ(fs::last_write_time(a / "msys/files/sale/MSG07061.DAT"),
            fs::last_write_time(b / "msys/files/sale/MSG07061.DAT"));
}

TEST(SampleTreeTest, HeaderLinesKeepTheColumnLayout) {
  testkit::ScratchDir root;
  ASSERT_EQ(Grow(root.path(), "3").exit_code, 0);
  std::set<std::string> types;
  int messages = 0;
  for (const auto& [name, text] : TreeFiles(root.path())) {
    if (!name.starts_with("msys/mail.bak/MSG"))
      continue;
    ++messages;
    auto lines = testkit::DosLines(text);
    // Stops the test before lines[1] is read from a file that is too short.
    ASSERT_GE(lines.size(), 4u) << name;
    common::MessageHeader header = common::ParseHeaderLine(lines[1]);
    types.insert(header.type);
    EXPECT_FALSE(header.to.empty()) << lines[1];
    EXPECT_EQ(header.from.size(), 6u) << lines[1];
  }
  // 2 directories of 30 messages each; a path filter that matched nothing would fail here too.
  EXPECT_EQ(messages, 60);
  EXPECT_TRUE(types.contains("B$")) << "no bulletins";
  EXPECT_TRUE(types.contains("P ") || types.contains("PN")) << "no private mail";
}

TEST(SampleTreeTest, NeverReplacesAFile) {
  testkit::ScratchDir root;
  fs::create_directories(root / "msys/pas");
  fs::path control = root / "msys/pas/q7files.dat";
  testkit::WriteFile(control, "mine\r\n");
  testkit::RunResult result = Grow(root.path(), "1");
  EXPECT_EQ(result.exit_code, 5) << result.out;
  EXPECT_EQ(testkit::ReadFile(control), "mine\r\n");
  // A tree that holds message backups already is not touched at all.
  int before = static_cast<int>(TreeFiles(root.path()).size());
  // Exit code 1, not 5: the refusal comes from the backups that the failed first run left behind,
  // before q7files.dat is met again.
  EXPECT_EQ(Grow(root.path(), "2").exit_code, 1);
  EXPECT_EQ(static_cast<int>(TreeFiles(root.path()).size()), before);
}

TEST(SampleTreeTest, BadOptionIsReported) {
  // With DOS_ROOT unset, the caller's environment cannot affect the result.
  testkit::RunResult result = testkit::Run(
      {.program = "sampletree", .args = {"--dirs", "many"}, .unset_env = {"DOS_ROOT"}});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.out.find("--dirs many"), std::string::npos) << result.out;
}

}  // namespace
