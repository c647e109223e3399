/*
 * Checks how one selection line is parsed and how a whole selection file becomes a table. Each
 * parsing case pairs a line with the SelectionLine it must give; the expected value starts from a
 * default one, so fields a case leaves alone are checked against their defaults. The file tests
 * write their text into a scratch directory and read it back by path. Both parts meet in the blank
 * line, which parses to the defaults and so appears in a table with "~" in its to field.
 */
#include "q7files/selection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/run_time_error.h"
#include "testkit/testkit.h"

namespace q7files {
namespace {

// The name becomes part of the test's name, so it must be unique in the list and hold only
// letters, digits and underscores.
struct LineCase {
  const char* name;
  std::string line;
  SelectionLine expected;
};

// Shows the case by its name in test output.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

// Takes a plain function pointer, to which a lambda converts only when it captures nothing.
SelectionLine With(void (*change)(SelectionLine&)) {
  SelectionLine line;
  change(line);
  return line;
}

class ParseSelectionLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseSelectionLineTest, TakesTheValues) {
  const LineCase& c = GetParam();
  SelectionLine got = ParseSelectionLine(c.line);
  // EXPECT rather than ASSERT, so that one wrong field does not hide the others.
  EXPECT_EQ(got.type, c.expected.type);
  EXPECT_EQ(got.to, c.expected.to);
  EXPECT_EQ(got.from, c.expected.from);
  EXPECT_EQ(got.at, c.expected.at);
  EXPECT_EQ(got.file_name, c.expected.file_name);
  EXPECT_EQ(got.title, c.expected.title);
  EXPECT_EQ(got.text, c.expected.text);
  EXPECT_EQ(got.path, c.expected.path);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseSelectionLineTest,
    ::testing::Values(
        LineCase{"BlankLineMatchesAnything", "", SelectionLine{}},
        LineCase{"SaleSection", "TYPE=B$ TITLE=\"SALE\" PATH=c:\\msys\\files\\sale\\",
                 With([](SelectionLine& l) {
                   l.type = "B$";
                   l.title = "SALE";
                   l.path = "c:\\msys\\files\\sale\\";
                 })},
        LineCase{"ToAndText", "TO=SYSOP TEXT=\"MODEM\"", With([](SelectionLine& l) {
                   l.to = "SYSOP";
                   l.text = "MODEM";
                 })},
        LineCase{"CharacterAfterEqualsIsPassedOver", "TITLE=SALE",
                 With([](SelectionLine& l) { l.title = "ALE"; })},
        LineCase{"OnlyAQuoteEndsATitle", "TITLE=\"FOR SALE\" TO=ALL", With([](SelectionLine& l) {
                   l.title = "FOR SALE";
                   l.to = "ALL";
                 })},
        LineCase{"AtKeepsItsFullStop", "AT=ABCDE.XX",
                 With([](SelectionLine& l) { l.at = "ABCDE."; })},
        LineCase{"AtKeepsItsBlank", "AT=ABCDE TO=ALL", With([](SelectionLine& l) {
                   // AT takes six characters, a blank among them, while TO stops at a blank.
                   l.at = "ABCDE ";
                   l.to = "ALL";
                 })},
        LineCase{"KeyInsideAQuotedValueIsFoundFirst", "TITLE=\"TO=X\" TO=ALL",
                 With([](SelectionLine& l) {
                   l.title = "TO=X";
                   // The first TO= is the one inside the title. Its value runs to the next blank,
                   // so it takes in the closing quote and never reaches ALL.
                   l.to = "X\"";
                 })},
        LineCase{"KeysNeedNoSeparator", "FROM=QK1ABTYPE=P", With([](SelectionLine& l) {
                   // FROM takes six characters, the last being the T of TYPE. TYPE= is still
                   // found, because taking one value does not use up the line for the next key.
                   l.from = "QK1ABT";
                   l.type = "P";
                 })},
        LineCase{"ValuesCutToTheirWidths",
                 "TYPE=B$X TO=ABCDEFGH FROM=QK1ABCD AT=QK0BBBB FILENAME=LONGERNAME "
                 "TITLE=\"twenty-five characters 25\" TEXT=\"abcdefghijklmnopqrstuvwxyz",
                 With([](SelectionLine& l) {
                   // The widths are 2 for type, 6 for to, from and at, 8 for file_name and 20 for
                   // title and text. The text here has no closing quote, which does not stop it
                   // from being taken.
                   l.type = "B$";
                   l.to = "ABCDEF";
                   l.from = "QK1ABC";
                   l.at = "QK0BBB";
                   l.file_name = "LONGERNA";
                   l.title = "twenty-five characte";
                   l.text = "abcdefghijklmnopqrst";
                 })},
        // The path is the rest of the line, keys included, and is not cut to 40 columns.
        LineCase{"PathRunsToTheEndOfTheLine",
                 "PATH=c:\\msys\\files\\a-rather-long-section-name\\ TO=ALL",
                 With([](SelectionLine& l) {
                   l.to = "ALL";
                   l.path = "c:\\msys\\files\\a-rather-long-section-name\\ TO=ALL";
                 })},
        LineCase{"EmptyQuotedTitleIsGiven", "TITLE=\"\"",
                 With([](SelectionLine& l) { l.title = ""; })},
        LineCase{"KeysAreCaseSensitive", "type=B$ to=ALL", SelectionLine{}}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

class ReadSelectionsTest : public ::testing::Test {
 protected:
  SelectionTable Read(const std::string& text) {
    testkit::WriteFile(dir_ / "q7files.dat", text);
    return ReadSelections((dir_ / "q7files.dat").string());
  }
  testkit::ScratchDir dir_;
};

TEST_F(ReadSelectionsTest, LastLineIsReadButNeverUsed) {
  SelectionTable table = Read("TO=A\r\nTO=B\r\n");
  // Stops the test on a wrong size, since table[0] of an empty table would be out of range.
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].to, "A");

  // Four lines give three entries: the closing blank line is now the one left out, so TO=B counts.
  table = Read("TO=A\r\n\r\nTO=B\r\n\r\n");
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[1].to, "~");  // a blank line inside the file is a selection line
  EXPECT_EQ(table[2].to, "B");

  EXPECT_TRUE(Read("TO=A\r\n").empty());
  EXPECT_TRUE(Read("").empty());
  EXPECT_EQ(Read("TO=A\r\nTO=B").size(), 1u);
}

TEST_F(ReadSelectionsTest, KeepsLinesBeyondTheOldHundred) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "TO=L" + std::to_string(i) + "\r\n";
  // This blank line is the last one and is left out, so all 150 entries stay.
  text += "\r\n";
  SelectionTable table = Read(text);
  ASSERT_EQ(table.size(), 150u);
  EXPECT_EQ(table.back().to, "L149");
}

TEST_F(ReadSelectionsTest, MissingFileEndsWithError2) {
  try {
    ReadSelections((dir_ / "q7files.dat").string());
    // Reached only when the call returns, so that a read without an error cannot pass.
    FAIL() << "no error";
  } catch (const platform::RunTimeError& error) {
    EXPECT_EQ(error.number, platform::kFileNotFound);
  }
}

}  // namespace
}  // namespace q7files
