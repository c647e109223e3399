#include "check/log_tail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Every line that LogTail hands out, newest first.
std::vector<std::string> LinesBackwards(const std::filesystem::path& path) {
  check::LogTail tail;
  EXPECT_TRUE(tail.Open(path.string()));
  std::vector<std::string> lines;
  std::string line;
  while (tail.Previous(line)) lines.push_back(line);
  return lines;
}

// Lines of every length around the block size, with line ends of both kinds, a line end
// split between two blocks and lines far longer than a block: read backwards they are the
// lines that reading forwards gives, each cut to 255 characters.
TEST(LogTail, GivesTheLinesOfAForwardReadingNewestFirst) {
  std::string bytes;
  std::vector<std::string> expected;
  auto add = [&](const std::string& text, const char* end) {
    bytes += text + end;
    expected.insert(expected.begin(), text.substr(0, 255));
  };
  for (int i = 0; i < 3000; ++i)
    add(std::string(i % 300, static_cast<char>('a' + i % 26)), i % 3 ? "\r\n" : "\n");
  // A CR LF whose CR ends one block and whose LF begins the next.
  constexpr size_t kBlock = check::LogTail::kBlockSize;
  const size_t boundary = (bytes.size() / kBlock + 2) * kBlock;
  add(std::string(boundary - bytes.size() - 2 - 6, 'x'), "\r\n");
  add("short", "\r\n");
  ASSERT_EQ(bytes.size() % kBlock, 1u);
  add(std::string(3 * check::LogTail::kBlockSize, 'y'), "\r\n");
  add("", "\r\n");
  add("last", "\r\n");
  testkit::ScratchDir dir;
  for (const char* tail : {"", "not yet a line"}) {
    SCOPED_TRACE(tail);
    testkit::WriteFile(dir / "msys.log", bytes + tail);
    EXPECT_EQ(LinesBackwards(dir / "msys.log"), expected);
  }
}

TEST(LogTail, CtrlZEndsTheTextOfItsLine) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msys.log",
                     "first\r\nsec\x1a"
                     "ond\r\nlast\x1a");
  EXPECT_EQ(LinesBackwards(dir / "msys.log"), (std::vector<std::string>{"last", "sec", "first"}));
  testkit::WriteFile(dir / "msys.log", "");
  EXPECT_EQ(LinesBackwards(dir / "msys.log"), std::vector<std::string>{});
  check::LogTail tail;
  EXPECT_FALSE(tail.Open((dir / "missing.log").string()));
  EXPECT_FALSE(tail.Open(dir.path().string()));
}

// A log cut down while it is read (rotated in place) cannot be read as one log.
TEST(LogTail, ALogThatShrinksIsNoLongerRead) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msys.log", std::string(4 * check::LogTail::kBlockSize, 'a') + "\n");
  check::LogTail tail;
  ASSERT_TRUE(tail.Open((dir / "msys.log").string()));
  std::filesystem::resize_file(dir / "msys.log", 10);
  std::string line;
  EXPECT_THROW(tail.Previous(line), check::LogChanged);
}

}  // namespace
