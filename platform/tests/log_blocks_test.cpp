#include "platform/log_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace platform {
namespace {

// Every length a log line can have around the widths of the vector looks, with the byte at
// every place and nowhere; the bytes beyond the length hold it too, and must not count.
// The same bytes in a buffer of their own length let the sanitizer see a read past it.
TEST(HoldsByteTest, FindsTheByteAtEveryPlaceAndNeverBeyondTheLength) {
  for (size_t size = 0; size <= 100; ++size) {
    std::string text(size, 'x');
    text += std::string(40, '(');
    auto exact = std::make_unique<char[]>(size);
    std::memcpy(exact.get(), text.data(), size);
    EXPECT_FALSE(HoldsByte(text.data(), size, '(')) << size;
    EXPECT_FALSE(HoldsByte(exact.get(), size, '(')) << size;
    for (size_t at = 0; at < size; ++at) {
      text[at] = exact[at] = '(';
      EXPECT_TRUE(HoldsByte(text.data(), size, '(')) << size << " " << at;
      EXPECT_TRUE(HoldsByte(exact.get(), size, '(')) << size << " " << at;
      text[at] = exact[at] = 'x';
    }
  }
}

// The blocks of a log tell a log rewritten in place (shorter now, or other first bytes)
// from one that has only grown; blocks of the reader's descriptor and of a file opened for
// its blocks alone alike.
TEST(BlockFileTest, TellsARewrittenLogFromAGrownOne) {
  testkit::ScratchDir dir;
  const std::string path = (dir / "msys.log").string();
  const std::string log = std::string(10000, 'a') + "\r\n";
  struct Case {
    const char* name;
    std::string now;
    bool changed;
  };
  const Case cases[] = {
      {"as it was", log, false},
      {"grown", log + "Mon Jun  3 10:00:00 1991 BBS QX1AA\r\n", false},
      {"shorter", log.substr(0, 5000), true},
      {"same length, other start", "b" + log.substr(1), true},
      {"emptied and grown again", std::string(20000, 'c'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool of_reader : {true, false}) {
      testkit::WriteFile(dir / "msys.log", log);
      TextReader reader = TextReader::OpenOrThrow(path);
      BlockFile opened;
      ASSERT_TRUE(opened.Open(path));
      const BlockFile of_the_reader(reader);
      const BlockFile& blocks = of_reader ? of_the_reader : opened;
      ASSERT_TRUE(blocks.IsOpen());
      EXPECT_EQ(blocks.size(), log.size());
      // The file is rewritten in place, as cp does: the same inode, truncated first.
      testkit::WriteFile(dir / "msys.log", c.now);
      EXPECT_EQ(blocks.ChangedSinceMade(), c.changed);
    }
  }
  BlockFile directory;
  EXPECT_FALSE(directory.Open(dir.path().string()));
  EXPECT_FALSE(BlockFile(TextReader()).IsOpen());
}

}  // namespace
}  // namespace platform
