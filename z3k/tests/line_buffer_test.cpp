/*
 * Writes byte strings to scratch files, reads them back through a LineBuffer and compares the
 * lines with an expected list. The table of cases pins down line ends, Ctrl-Z and over-long lines;
 * the separate test covers lines that cross a refill. Both need a successful Open first and then
 * pair ReadLine with AtEnd.
 */
#include "z3k/line_buffer.h"

#include <gtest/gtest.h>

#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace {

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // what ReadLine gives until AtEnd
};

// GoogleTest finds this overload through the argument's namespace, so a failure prints the case's
// name instead of its raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class LineBufferReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LineBufferReads, LinesUntilEnd) {
  const ReadCase& c = GetParam();
  testkit::ScratchDir scratch;
  testkit::WriteFile(scratch / "f.txt", c.bytes);
  z3k::LineBuffer text;
  ASSERT_TRUE(text.Open((scratch / "f.txt").string()));
  // The limit of 20 lines in the loop ends the test with a failed comparison if AtEnd never turns
  // true.
  std::vector<std::string> lines;
  while (!text.AtEnd() && lines.size() < 20) lines.emplace_back(text.ReadLine());
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(text.ReadLine(), "");  // past the end: empty lines
  EXPECT_TRUE(text.AtEnd());
}

const std::string k128(128, 'x');

// The literal in CtrlZInsideLine is split because "\x1ae" would be read as one longer hex escape.
// In CtrlZStartsABlock, kBlockSize - 2 characters plus CR LF fill one block exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBufferReads,
    ::testing::Values(ReadCase{"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
                      ReadCase{"Lf", "one\ntwo\n", {"one", "two"}},
                      ReadCase{"LastLineWithoutEnd", "one\r\ntwo", {"one", "two"}},
                      ReadCase{"TrailingEmptyLine", "A\r\n\r\n", {"A", ""}},
                      ReadCase{"CtrlZEndsText", "one\r\n\x1atwo\r\n", {"one"}},
                      ReadCase{"CtrlZInsideLine",
                               "on\x1a"
                               "e\r\n",
                               {"on"}},
                      ReadCase{"EmptyFile", "", {}},
                      ReadCase{"LongLineCutRestSkipped", k128 + "yz\r\nnext\r\n", {k128, "next"}},
                      ReadCase{"WidthThenCr", k128 + "\r\nnext\r\n", {k128, "next"}},
                      ReadCase{"LoneCrKept", "a\rb\r\n", {"a\rb"}},
                      ReadCase{"OnlyCtrlZ", "\x1a", {}},
                      // The Ctrl-Z begins the buffer's second block.
                      ReadCase{"CtrlZStartsABlock",
                               std::string(platform::TextReader::kBlockSize - 2, 'x') + "\r\n\x1a",
                               {k128}}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(LineBuffer, LinesAcrossRefillsAndTheLineInHandSurvivesAtEnd) {
  testkit::ScratchDir scratch;
  // Lines of 73 bytes do not divide the buffer, so some run across a refill; one long
  // line spans several refills.
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    std::string line(71, static_cast<char>('A' + i % 26));
    // The digit and the letter make neighbouring lines differ, so a skipped or repeated line fails
    // at its own index; the pattern recurs only after 130 lines.
    line[0] = static_cast<char>('0' + i % 10);
    text += line + "\r\n";
    expected.push_back(line);
  }
  text += std::string(200000, 'q') + "\r\nlast\r\n";
  expected.push_back(std::string(128, 'q'));
  expected.push_back("last");
  testkit::WriteFile(scratch / "f.txt", text);
  z3k::LineBuffer lines;
  ASSERT_TRUE(lines.Open((scratch / "f.txt").string()));
  for (size_t i = 0; i < expected.size(); ++i) {
    // ReadLine gives a view, so the comparison waits until AtEnd has run: the characters must
    // outlast that call.
    std::string_view line = lines.ReadLine();
    bool at_end = lines.AtEnd();  // may refill the buffer under the line
    ASSERT_EQ(line, expected[i]) << i;
    ASSERT_EQ(at_end, i + 1 == expected.size()) << i;
  }
}

}  // namespace
