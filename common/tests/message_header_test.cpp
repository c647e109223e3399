/*
 * Checks how the header line of a message file is split into fields, and how that line is reached
 * in the file. The parsing cases are a table run through one parameterized test. The file tests
 * write small files into a scratch directory and read them through an open directory and a reader,
 * in order: open, header line, then the lines after it.
 */
#include "common/message_header.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/message_file.h"
#include "platform/open_directory.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace common {
namespace {

struct HeaderCase {
  const char* name;
  std::string line;
  MessageHeader expected;
};

// Shows the case by its name in test output.
void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

// 60 characters; the cut at 43 falls just after "handle" and drops the last 17.
const std::string kSixtyCharacterTitle =
    "Antenna tuner wanted, any make, must handle 100 W on 80-10 m";

class ParseHeaderLineTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ParseHeaderLineTest, TakesTheFields) {
  const HeaderCase& c = GetParam();
  MessageHeader got = ParseHeaderLine(c.line);
  EXPECT_EQ(got.type, c.expected.type);
  EXPECT_EQ(got.to, c.expected.to);
  EXPECT_EQ(got.from, c.expected.from);
  EXPECT_EQ(got.at, c.expected.at);
  EXPECT_EQ(got.title, c.expected.title);
}

// From and At keep their six columns, trailing blanks included ("ABCDE ", "XYZ   "), while To
// comes without them ("ALL"). The word after At, here 0312, is passed over. In the out-of-step
// case At becomes "0312 T", so "est" is passed over in its place and the title is only "title". A
// line that ends early leaves the remaining fields empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseHeaderLineTest,
    ::testing::Values(
        HeaderCase{"WorkedExample",
                   "815 B$ 230 ALL    ABCDE  XYZ    0312 Test title",
                   {"B$", "ALL", "ABCDE ", "XYZ   ", "Test title"}},
        HeaderCase{"SixColumnFieldsAndBlanksBetweenWords",
                   "  4711   P   1234   QK0QVX QK0ABC QK0BBB   0101   Re: your mail",
                   {"P ", "QK0QVX", "QK0ABC", "QK0BBB", "Re: your mail"}},
        HeaderCase{"TitleCutAt43",
                   "815 B$ 230 ALL    ABCDE  XYZ    0312 " + kSixtyCharacterTitle,
                   {"B$", "ALL", "ABCDE ", "XYZ   ", kSixtyCharacterTitle.substr(0, 43)}},
        // The blanks before an empty At field run into the fourth word, so At and Title
        // are taken from there on, out of step with the format.
        HeaderCase{"BlankAtFieldThrowsTheRestOutOfStep",
                   "815 P  230 QK0QVX ABCDE         0312 Test title",
                   {"P ", "QK0QVX", "ABCDE ", "0312 T", "title"}},
        HeaderCase{
            "LineEndsInsideFromField", "815 PN 230 SYSOP  AB", {"PN", "SYSOP", "AB", "", ""}},
        HeaderCase{"LineEndsInsideTypeWord", "815 B", {"B", "", "", "", ""}},
        HeaderCase{"EmptyLine", "", {"", "", "", "", ""}}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) {
      // Becomes part of the test's name, so each case name must be unique and hold only letters,
      // digits and underscores.
      return std::string(param.param.name);
    });

TEST(MessageFileTest, PassesOverLineOneAndReadsTheHeaderAsRead) {
  testkit::ScratchDir dir;
  std::string long_title(300, 'x');
  // The second line is 37 characters of fields plus the 300 of the title, 337 in all, well over
  // the 255 that are kept.
  testkit::WriteFile(dir / "msg1.dat", "first\r\n815 B$ 230 ALL    ABCDE  XYZ    0312 " +
                                           long_title + "\r\nthird\r\n");
  platform::OpenDirectory held(dir.path());
  platform::TextReader reader;
  OpenMessageFileIn(reader, held, "msg1.dat");
  std::string header = ReadHeaderLine(reader);
  EXPECT_EQ(header.size(), 255u);
  EXPECT_TRUE(header.starts_with("815 B$"));
  // The 82 characters cut from the header must not turn up as a line of their own.
  EXPECT_EQ(ReadMessageLine(reader), "third");
  EXPECT_EQ(ReadMessageLine(reader), "");  // past the end
}

TEST(MessageFileTest, FileThatCannotBeOpenedEndsWithError2) {
  testkit::ScratchDir dir;
  platform::OpenDirectory held(dir.path());
  platform::TextReader reader;
  try {
    OpenMessageFileIn(reader, held, "missing.dat");
    // Reached only when the open throws nothing, which would otherwise let the test pass.
    FAIL() << "no error";
  } catch (const platform::RunTimeError& error) {
    EXPECT_EQ(error.number, platform::kFileNotFound);
  }
}

// Both characters must stand at the very start, with a capital R; a leading blank or a lone "R"
// does not count.
TEST(MessageFileTest, ForwardingLinesBeginWithRColon) {
  EXPECT_TRUE(IsForwardingLine("R:920312/0945Z @:QK0BBB"));
  EXPECT_FALSE(IsForwardingLine(" R:920312"));
  EXPECT_FALSE(IsForwardingLine("r:920312"));
  EXPECT_FALSE(IsForwardingLine("R"));
}

}  // namespace
}  // namespace common
