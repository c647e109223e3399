#include "q7files/stored_message.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/message_file.h"
#include "platform/open_directory.h"
#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace q7files {
namespace {

const std::string kHeader = "815 B$ 230 ALL    QK1AB  QK0BBB 0312 Test title";

std::vector<std::string> Numbered(int count, const std::string& prefix = "text ") {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

// Takes the first list by value, so appending to it leaves the caller's list unchanged.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class StoredMessageTest : public ::testing::Test {
 protected:
  // Every call rewrites the same file name, so one test can read several contents in turn. The
  // reader is gone when the message is returned, so the checks see only what the message itself
  // holds.
  StoredMessage ReadBytes(const std::string& bytes) {
    testkit::WriteFile(dir_ / "MSG00001.DAT", bytes);
    platform::OpenDirectory held(dir_.path());
    platform::TextReader file;
    common::OpenMessageFileIn(file, held, "MSG00001.DAT");
    StoredMessage message;
    ReadStoredMessage(file, message);
    return message;
  }
  StoredMessage Read(const std::vector<std::string>& text) {
    return ReadBytes(testkit::DosText(Concat({"line one", kHeader, "line three"}, text)));
  }
  testkit::ScratchDir dir_;
};

TEST_F(StoredMessageTest, ShortFileIsFilledOutToFiveLines) {
  EXPECT_EQ(Read(std::vector<std::string>{}).Lines(),
            (std::vector<std::string>{kHeader, "line three", "", "", ""}));
  EXPECT_EQ(ReadBytes("only line\r\n").Lines(), (std::vector<std::string>{"", "", "", "", ""}));
}

TEST_F(StoredMessageTest, StoresEveryLineFromTheHeaderOn) {
  StoredMessage message = Read(Numbered(7));
  ASSERT_EQ(message.Lines().size(), 9u);
  EXPECT_EQ(message.Lines()[0], kHeader);
  EXPECT_EQ(message.Lines()[8], "text 7");
  // The field keeps its trailing blank: the sender is not trimmed.
  EXPECT_EQ(message.header.from, "QK1AB ");
  // A last line without its line end is stored too.
  EXPECT_EQ(ReadBytes("1\r\n" + kHeader + "\r\n3\r\n4\r\n5\r\n6\r\n7").Lines().back(), "7");
}

struct LengthCase {
  const char* name;
  int text_lines;  // lines after line 3
  size_t stored;   // lines stored
  bool truncated;  // the last one is the notice
};

// Shows the case by its name in test output.
void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.name;
}

class StoredLengthTest : public StoredMessageTest,
                         public ::testing::WithParamInterface<LengthCase> {};

TEST_P(StoredLengthTest, CutsAt400Lines) {
  const LengthCase& c = GetParam();
  StoredMessage message = Read(Numbered(c.text_lines));
  ASSERT_EQ(message.LineCount(), c.stored);
  std::string_view last = message.Line(c.stored - 1);
  // Comparing the two truth values checks both directions: the notice must be there when expected
  // and absent otherwise.
  EXPECT_EQ(last == kTruncationNotice, c.truncated) << last;
  if (!c.truncated) {
    EXPECT_EQ(last, "text " + std::to_string(c.text_lines));
  }
}

// 398 text lines make exactly 400 to store, and already there the last one gives way to the
// notice.
INSTANTIATE_TEST_SUITE_P(Lengths, StoredLengthTest,
                         ::testing::Values(LengthCase{"OneLineShortOfTheLimit", 397, 399, false},
                                           LengthCase{"ExactlyFourHundred", 398, 400, true},
                                           LengthCase{"OneMore", 399, 400, true},
                                           LengthCase{"AThousandLineFile", 997, 400, true}),
                         [](const ::testing::TestParamInfo<LengthCase>& param) {
                           // GoogleTest builds the test's name from this, so a case name may hold
                           // only letters, digits and underscores.
                           return std::string(param.param.name);
                         });

TEST_F(StoredMessageTest, LeavesOutForwardingLinesRightAfterLineThree) {
  StoredMessage message =
      Read({"R:920312/0945z @:QK0BBB", "R:920311/2200z @:QK1BBS", "Hello all", "R: stays"});
  EXPECT_EQ(message.Lines(),
            (std::vector<std::string>{kHeader, "line three", "Hello all", "R: stays", ""}));
  // Forwarding lines up to the end of the file leave only empty lines.
  EXPECT_EQ(Read({"R:1", "R:2"}).Lines(),
            (std::vector<std::string>{kHeader, "line three", "", "", ""}));
}

TEST_F(StoredMessageTest, CutsLinesTo90ButParsesTheWholeHeader) {
  std::string long_line(120, 'x');
  // The 95 digits push every field after them past column 90, so type and title can only be right
  // if the header is parsed before it is cut.
  std::string wide_header = std::string(95, '9') + " P  230 SYSOP  QK1AB  QK0BBB 0312 Help";
  StoredMessage message = ReadBytes(testkit::DosText({"1", wide_header, "3", long_line, "5", "6"}));
  EXPECT_EQ(message.Lines()[0], wide_header.substr(0, 90));
  EXPECT_EQ(message.Lines()[2], long_line.substr(0, 90));
  EXPECT_EQ(message.header.type, "P ");
  EXPECT_EQ(message.header.title, "Help");
}

TEST_F(StoredMessageTest, KeepsALineThatEndsWhereTheReaderRefills) {
  // Line "C" ends with the last byte of the reader's first 128 KiB block, and a full block
  // follows; reading on must not change the line already taken.
  const std::string after_line_one = kHeader + "\r\n3\r\nA\r\nB\r\nC\r\n";
  // The 2 is line one's own line end. The lines after it take 61 bytes, so line one gets 131009,
  // and 131009 + 2 + 61 = 131072.
  const std::string line_one(131072 - after_line_one.size() - 2, '1');
  const std::string long_line(131072, 'y');
  StoredMessage message =
      ReadBytes(line_one + "\r\n" + after_line_one + "D\r\n" + long_line + "\r\nE\r\n");
  EXPECT_EQ(message.Lines(), (std::vector<std::string>{kHeader, "3", "A", "B", "C", "D",
                                                       long_line.substr(0, 90), "E"}));
}

}  // namespace
}  // namespace q7files
