/*
 * Checks DOS wildcard matching on bare strings, and directory search on a scratch tree that
 * DOS_ROOT presents as drive C.
 */
#include "platform/dir_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

TEST(Wildcard, MatchesAsDosDoes) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // A pattern ending in a dot accepts just names without an extension: MSG*. takes MSG001 but not
  // MSG001.BAK, and a bare * likewise takes file but not file.txt. A ? at the end may stand for no
  // character, so A? takes A and AB but not ABC.
  const Case cases[] = {
      {"MSG001", "MSG*.", true},
      {"msg001", "MSG*.", true},
      {"MSG001.BAK", "MSG*.", false},
      {"MAIL", "MSG*.", false},
      {"anything.txt", "*.*", true},
      {"noext", "*.*", true},
      {".", "*.*", true},
      {"..", "*.*", true},
      {".", "MSG*.", false},
      {"msg12.dat", "msg*.dat", true},
      {"MSG12.DAT", "msg*.dat", true},
      {"msg12.da", "msg*.dat", false},
      {"xmsg.dat", "msg*.dat", false},
      {"a.tar.gz", "*.gz", true},
      {"AB", "A?", true},
      {"A", "A?", true},
      {"ABC", "A?", false},
      {"file", "*", true},
      {"file.txt", "*", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::MatchesWildcard(c.name, c.pattern), c.match)
        << c.name << " ~ " << c.pattern;
  }
}

TEST(FindEntries, DotsFirstThenNameOrderWithAttributes) {
  testkit::ScratchDir scratch;
  fs::path root = fs::canonical(scratch.path());
  setenv("DOS_ROOT", root.c_str(), 1);
  fs::create_directories(root / "base" / "MSG2");
  fs::create_directories(root / "base" / "MSG1");
  testkit::WriteFile(root / "base" / "msg9.dat", "x");
  testkit::WriteFile(root / "base" / ".hidden", "x");

  auto all = platform::FindEntries("\\BASE\\*.*", platform::kAttrDirectory);
  std::vector<std::string> names;
  for (const auto& e : all) names.push_back(e.name);
  // MSG2 is created before MSG1, so this order comes from the names and not from creation; .hidden
  // must stay out even though the pattern is *.*.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "MSG1", "MSG2", "msg9.dat"}));
  EXPECT_EQ(all[2].attributes & platform::kAttrDirectory, platform::kAttrDirectory);
  EXPECT_EQ(all[4].attributes, platform::kAttrArchive);

  // Without kAttrDirectory the dot entries, MSG1 and MSG2 drop out, which leaves the one plain
  // file.
  auto files = platform::FindEntries("\\base\\*.*", 0);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "msg9.dat");

  // The root of the drive has no "." and "..".
  auto top = platform::FindEntries("\\*.*", platform::kAttrDirectory);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].name, "base");
  EXPECT_TRUE(platform::FindEntries("\\none\\*.*", platform::kAttrDirectory).empty());
  unsetenv("DOS_ROOT");
}

}  // namespace
