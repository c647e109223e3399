#include "z3k/mail_text.h"

#include <gtest/gtest.h>

#include "testkit/testkit.h"
#include "z3k/line_rule.h"

namespace {

struct LineRead {
  std::string text;
  std::uint64_t number;
};

// Every line until the end, with its number, and where each line began.
std::vector<LineRead> ReadAll(z3k::MailText& text, std::vector<std::uint64_t>* offsets = nullptr) {
  std::vector<LineRead> lines;
  while (!text.AtEnd() && lines.size() < 50) {
    if (offsets)
      offsets->push_back(text.offset());
    std::string line(text.ReadLine());
    lines.push_back({line, text.line_number()});
  }
  return lines;
}

std::vector<std::string> Texts(const std::vector<LineRead>& lines) {
  std::vector<std::string> texts;
  for (const LineRead& line : lines) texts.push_back(line.text);
  return texts;
}

TEST(MailText, EveryLineEndAndTheirMixture) {
  const std::string k128(128, 'x');
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\rb\n\nc", {"a", "", "b", "", "c"}},
      {"a\rb\x1a\rc\r", {"a", "b"}},  // a Ctrl-Z ends the text
      {k128 + "yy\rnext\r", {k128, "next"}},
      // Line ends searched for a few hundred bytes at a time: the first of the two kinds
      // still ends the line, wherever the other stands.
      {std::string(700, 'a') + "\r" + std::string(600, 'b') + "\nc\rd\n",
       {std::string(128, 'a'), std::string(128, 'b'), "c", "d"}},
      {std::string(511, 'a') + "\r\n" + std::string(1100, 'b') + "\r",
       {std::string(128, 'a'), std::string(128, 'b')}},
  };
  for (const Case& c : cases) {
    testkit::ScratchDir scratch;
    testkit::WriteFile(scratch / "f.txt", c.bytes);
    z3k::MailText text;
    ASSERT_TRUE(text.Open((scratch / "f.txt").string()));
    EXPECT_EQ(Texts(ReadAll(text)), c.lines) << c.lines.front();
    EXPECT_EQ(text.ReadLine(), "");
  }
}

// A CR that ends one block and the LF that begins the next make one line end, and a line
// longer than the whole buffer keeps its first 128 characters; numbers and offsets let a
// reader come back to any line.
TEST(MailText, LinesAcrossBlocksKeepTheirNumbersAndPlaces) {
  const size_t block = z3k::MailText::kBlockSize;
  std::string bytes(block - 1, 'a');
  bytes += "\r\nsecond\r";
  bytes += std::string(block + 10, 'b') + "\n";
  bytes += "last";
  testkit::ScratchDir scratch;
  testkit::WriteFile(scratch / "f.txt", bytes);
  z3k::MailText text;
  ASSERT_TRUE(text.Open((scratch / "f.txt").string()));
  std::vector<std::uint64_t> offsets;
  std::vector<LineRead> lines = ReadAll(text, &offsets);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, std::string(128, 'a'));
  EXPECT_EQ(lines[1].text, "second");
  EXPECT_EQ(lines[2].text, std::string(128, 'b'));
  EXPECT_EQ(lines[3].text, "last");
  EXPECT_EQ(lines[3].number, 4u);
  EXPECT_EQ(offsets[1], block + 1);
  text.Seek(offsets[1], 1);
  EXPECT_EQ(text.ReadLine(), "second");
  EXPECT_EQ(text.line_number(), 2u);
  EXPECT_TRUE(text.EndedWithLoneCr());
}

// The line rule on a run of body lines: whether the lines read, so many short of the
// count, are repaired, and how.
TEST(LineRule, RepairsOnlyWhatTheCountExplains) {
  const std::string full(71, 'x');
  const std::string blank_end = std::string(70, 'x') + " ";
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // the last one is the text's last line
    std::int64_t missing;            // in units of a piece sum (71 a line)
    bool hop_strips;
    bool restore;
    size_t last_blanks;
  } cases[] = {
      {"ShortLinesAndTrailer", {full, "xx", "", "ab"}, 69 + 71 + 2, false, true, 2},
      {"OnlyTheTrailer", {full, full, "ab"}, 2, false, true, 2},
      {"OneBlankLooksLikeALostCharacter", {full, std::string(70, 'x'), "ab"}, 1, false, false, 0},
      {"OneBlankOnceTheHopIsKnownToStrip", {full, std::string(70, 'x'), "ab"}, 1, true, true, 0},
      {"TheTrailerNeverLosesOneBlankAlone", {full, full, "ab"}, 1, true, false, 0},
      {"ALineEndingInABlankProvesBlanksKept", {blank_end, "xx", "ab"}, 69, false, false, 0},
      {"ShortLineEndingInABlank", {std::string(69, 'x') + " ", "ab"}, 2, false, false, 0},
      {"TooLong", {full + "x", "xx", "ab"}, 69, false, false, 0},
      {"MoreThanTheLastLineHasRoom", {full, "ab"}, 71, false, false, 0},
      {"MoreCharactersThanTheCount", {full, "ab"}, -1, false, false, 0},
  };
  for (const Case& c : cases) {
    z3k::LineRuleCheck rule(71);
    for (size_t i = 0; i < c.lines.size(); ++i) rule.Add(c.lines[i], i + 2);
    rule.EndAtEndLine();
    z3k::BlankRepair repair = rule.Plan(c.missing, c.hop_strips);
    EXPECT_EQ(repair.restore, c.restore) << c.name;
    if (repair.restore) {
      EXPECT_EQ(repair.last_blanks, c.last_blanks) << c.name;
      EXPECT_EQ(repair.last_line, c.lines.size() + 1) << c.name;
    } else {
      EXPECT_FALSE(rule.Describe(c.missing, "F").empty()) << c.name;
    }
  }
}

TEST(LineRule, NamesTheLinesThatBreakIt) {
  const std::string full(71, 'x');
  z3k::LineRuleCheck rule(73);
  rule.Add(full, 2);
  rule.Add(full + "y", 3);
  rule.Add(std::string(40, 'z'), 4);
  rule.EndAtEndLine();
  EXPECT_EQ(rule.Describe(-1, "BIG.Z3K"),
            (std::vector<std::string>{"line 3 of \"BIG.Z3K\" holds 72 characters, not 71"}));
  z3k::LineRuleCheck lost(73);
  for (int i = 0; i < 4; ++i) lost.Add(full, static_cast<std::uint64_t>(i + 2));
  lost.Add("ab", 6);
  lost.EndAtEndLine();
  EXPECT_EQ(lost.Describe(146, "BIG.Z3K"),
            (std::vector<std::string>{"2 lines missing between lines 1 and 7 of \"BIG.Z3K\""}));
  // One character short on a line that a hop would strip: the count, and a piece's sum,
  // which adds up the lines' lengths as well, cannot tell which character went.
  z3k::LineRuleCheck one_short(71);
  one_short.Add(full, 2);
  one_short.Add(std::string(70, 'x'), 3);
  one_short.Add("ab", 4);
  one_short.EndAtEndLine();
  EXPECT_EQ(one_short.Describe(1, "BIG.003"),
            (std::vector<std::string>{"line 3 of \"BIG.003\" holds 70 characters, not 71: a blank "
                                      "lost at its end, or a character lost inside it"}));
}

TEST(LineRule, MessageEndLinesInAnyCase) {
  for (const char* line : {"/EX", "/ex  x", "/eXtra", "/Ex"})
    EXPECT_TRUE(z3k::LooksLikeMessageEnd(line)) << line;
  for (const char* line : {"/E", " /EX", "EX", "//EX", "/EY"})
    EXPECT_FALSE(z3k::LooksLikeMessageEnd(line)) << line;
}

}  // namespace
