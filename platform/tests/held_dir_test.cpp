#include "platform/held_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/open_directory.h"
#include "testkit/testkit.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A file put in a held directory stands there whole, and nothing beside it: a new name
// never replaces what another run made meanwhile, a link at a replaced name gives way
// itself, and the file it led to stays as it was.
TEST(PutFileIn, NewNamesNeverReplaceAndLinksGiveWay) {
  testkit::ScratchDir scratch;
  fs::create_directories(scratch / "dir");
  testkit::WriteFile(scratch / "outside", "precious\r\n");
  testkit::WriteFile(scratch / "dir" / "taken", "made meanwhile\r\n");
  fs::create_symlink("../outside", scratch / "dir" / "link");
  OpenDirectory dir(scratch / "dir");

  EXPECT_TRUE(PutFileIn(dir, "new", "new one\r\n", AtTheName::kKeep, "new"));
  EXPECT_FALSE(PutFileIn(dir, "taken", "mine\r\n", AtTheName::kKeep, "taken"));
  EXPECT_TRUE(PutFileIn(dir, "taken", "replaced\r\n", AtTheName::kReplace, "taken"));
  EXPECT_TRUE(PutFileIn(dir, "link", "in its place\r\n", AtTheName::kReplace, "link"));

  EXPECT_EQ(testkit::ReadFile(scratch / "dir" / "new"), "new one\r\n");
  EXPECT_EQ(testkit::ReadFile(scratch / "dir" / "taken"), "replaced\r\n");
  EXPECT_FALSE(fs::is_symlink(scratch / "dir" / "link"));
  EXPECT_EQ(testkit::ReadFile(scratch / "dir" / "link"), "in its place\r\n");
  EXPECT_EQ(testkit::ReadFile(scratch / "outside"), "precious\r\n");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch / "dir")) ++entries;
  EXPECT_EQ(entries, 3u);

  std::string bytes;
  EXPECT_TRUE(ReadPlainFileIn(dir, "taken", bytes));
  EXPECT_EQ(bytes, "replaced\r\n");
  EXPECT_EQ(PlainFileSizeIn(dir, "taken"), 10u);
  fs::create_symlink("taken", scratch / "dir" / "second-link");
  EXPECT_FALSE(ReadPlainFileIn(dir, "second-link", bytes));
  EXPECT_EQ(PlainFileSizeIn(dir, "second-link"), std::nullopt);
}

}  // namespace
}  // namespace platform
