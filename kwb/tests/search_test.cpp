/*
 * Holds kwb's abbreviation of long log lines and its two line tests, by station and by texts, to
 * fixed answers and to a plain reading of their rules. The fixed cases build a line with LogLine
 * or Message and state the answer outright. StationTest and StringTest are then asked about the
 * many lines that StationLines and StringLines generate, and must answer as PlainStationMatches
 * and PlainStringMatches do, so a change of rule belongs in those two as well. Where a case limits
 * the dates, it sets both date strings and then calls FillSelectedDays with the matching day
 * numbers.
 */
#include "kwb/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log_line.h"
#include "kwb/text_format.h"
#include "log_fixture.h"

namespace kwb {
namespace {

using testing_log::LogLine;
using testing_log::Message;

// Also cuts a line that is longer than `length`; the lines padded here are shorter.
std::string Padded(std::string line, size_t length, char fill = 'x') {
  line.resize(length, fill);
  return line;
}

TEST(AbbreviateLineTest, KeepsLinesBelowEightyCharacters) {
  std::string line = Padded(LogLine("Dec", 20, 2, "MSGIN QK0QVX  12334 B$ "), 79);
  EXPECT_EQ(AbbreviateLine(line), line);
}

TEST(AbbreviateLineTest, ShortensLongLinesToDayTimeLetterAndFields) {
  struct Case {
    std::string event;
    std::string expected_start;
  };
  const Case cases[] = {
      {"MSGIN QK0QVX  12334   B$ ", "355 02:15I QK0QVX 12334 B$ x"},
      {"MSGFWD QX1AB 12 P ", "355 02:15F QX1AB 12 P x"},
      {"MSGREAD QX1AB 12 P ", "355 02:15D QX1AB 12 P x"},
      {"MSGKILL QX1AB 12 P ", "355 02:15K QX1AB 12 P x"},
      {"BBS QX1AB ", "355 02:15C QX1AB x"},
      {"BYE QX1AB ", "355 02:15B QX1AB x"},
      {"MSGIN QX1AB 12 B$ (REJ) ", "355 02:15R QX1AB 12 B$ (REJ) x"},
      {"LINKFAIL QX1AB ", "355 02:15  QX1AB x"},
  };
  for (const Case& c : cases) {
    // 80 is the shortest length that is abbreviated; the test above keeps 79 as it is.
    std::string line = Padded(LogLine("Dec", 20, 2, c.event), 80);
    std::string abbreviated = AbbreviateLine(line);
    EXPECT_EQ(abbreviated.substr(0, c.expected_start.size()), c.expected_start) << c.event;
  }
}

TEST(AbbreviateLineTest, CollapsesBlanksOfTheCutRestAndStaysWithinEighty) {
  // Rest after the keyword: "A" then 100 blanks then "B" ... the cut at 80 comes first.
  std::string line = LogLine("Jan", 2, 23, "MSGIN A" + std::string(100, ' ') + "B");
  // The short form starts with the 9 characters "2 23:15I ", so B would stand at offset 110 and
  // falls to the cut; the blanks that remain shrink to one, which stays at the end.
  EXPECT_EQ(AbbreviateLine(line), "2 23:15I A ");
  std::string wide = LogLine("Jan", 2, 23, "MSGIN " + std::string(200, 'w'));
  std::string abbreviated = AbbreviateLine(wide);
  // The limit applies to the short form: after its 9 leading characters there is room for 71 w's,
  // while the first 80 characters of the log line hold only 49.
  EXPECT_EQ(abbreviated.size(), 80u);
  EXPECT_EQ(abbreviated.substr(0, 11), "2 23:15I ww");
}

TEST(StationMatchesTest, FindsTheCallRightAfterTheKeyword) {
  Selection selection;
  struct Case {
    std::string line;
    const char* keyword;
    bool listed;
  };
  // The checks below the loop pick cases 0 and 8 by index, so new cases belong at the end.
  const Case cases[] = {
      {LogLine("Dec", 3, 9, Message("MSGIN", "QX1AB", "P")), "MSGIN", true},
      {LogLine("Dec", 3, 9, Message("MSGIN", "QX1ABC", "P")), "MSGIN", true},  // longer call
      {LogLine("Dec", 3, 9, Message("MSGIN", "QX1", "P")), "MSGIN", false},
      {LogLine("Dec", 3, 9, Message("MSGIN", "QX2AB", "P", "QX1AB")), "MSGIN", false},
      {LogLine("Dec", 3, 9, Message("MSGIN", "QX1AB", "P", "(REJ)")), "MSGIN", false},
      {LogLine("Dec", 3, 9, Message("MSGFWD", "QX1AB", "P")), "MSGIN", false},
      {LogLine("Dec", 3, 9, Message("MSGFWD", "QX1AB", "P")), "MSGFWD", true},
      {LogLine("Dec", 3, 9, Message("MSGKILL", "QX1AB", "P")), "MSGKILL", true},
      {LogLine("Dec", 3, 9, "BBS QX1AB-3"), "BBS", true},
      {LogLine("Dec", 3, 9, "BYE QX1AB"), "BYE", true},
      {LogLine("Dec", 3, 9, "BYE"), "BYE", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StationMatches(selection, c.line, c.keyword, "QX1AB"), c.listed) << c.line;
  }
  EXPECT_FALSE(StationMatches(selection, cases[0].line, "MSGIN", ""));
  // Case 0 is a message of type P, which this switch leaves out; the BBS line has no message type
  // and stays listed.
  selection.sp_on = false;
  EXPECT_FALSE(StationMatches(selection, cases[0].line, "MSGIN", "QX1AB"));
  EXPECT_TRUE(StationMatches(selection, cases[8].line, "BBS", "QX1AB"));  // kind X
}

TEST(StringMatchesTest, NeedsEveryTextInTheCapitalForm) {
  Selection selection;
  std::string line = LogLine("Dec", 3, 9, Message("MSGFWD", "QT0Q", "B$", "Weekly net"));
  EXPECT_TRUE(StringMatches(selection, line, {"MSGFWD", "QT0Q", "$"}));
  EXPECT_TRUE(StringMatches(selection, line, {"WEEKLY NET", "", ""}));
  EXPECT_FALSE(StringMatches(selection, line, {"MSGFWD", "QT0Q", "P$"}));
  EXPECT_TRUE(StringMatches(selection, "anything", {"", "", ""}));
  EXPECT_FALSE(StringMatches(selection, "", {"", "", ""}));
  // The line is of December 3, day 338, so a selection of day 339 alone refuses it although the
  // text is found.
  selection.begin_date = selection.end_date = "Dec 04";
  FillSelectedDays(selection, 339, 339);
  EXPECT_FALSE(StringMatches(selection, line, {"MSGFWD", "", ""}));
}

// The station test as it reads: the keyword's event, the blank after it, the call's first
// occurrence right after that blank, and the selection.
bool PlainStationMatches(const Selection& selection, std::string_view line,
                         std::string_view keyword, std::string_view call) {
  if (!common::IsEvent(line, keyword))
    return false;
  // Offset 28 is the first place after a three-letter keyword that begins at offset 25. The call
  // starts one byte after the blank, and FirstOccursAt counts columns from 1, hence + 2: after
  // "BBS" the blank is at 28 and the call in column 30.
  const size_t blank = line.find(' ', 28);
  return blank != std::string_view::npos && FirstOccursAt(line, call, blank + 2) &&
         IsEligible(selection, line);
}

// The string test as it reads: every text in the line's capital form.
bool PlainStringMatches(const Selection& selection, std::string_view line,
                        const std::string (&texts)[3]) {
  // An empty line is refused before the texts are looked at, since three empty texts would
  // otherwise accept it.
  if (line.empty() || !InDateRange(selection, line))
    return false;
  const std::string upper = UpperCase(line);
  for (const std::string& text : texts) {
    if (upper.find(text) == std::string::npos)
      return false;
  }
  return true;
}

// Event lines that name the call where it counts, elsewhere, twice, cut short, longer, in
// other events and at every length around the call's place.
std::vector<std::string> StationLines(std::string_view call) {
  const std::string c(call);
  // The line with the call in place of the day matters most for QX1AB-7: its 7 characters put BBS
  // at offset 25, as in a real line, but the call's first occurrence is at offset 8, so the answer
  // is no.
  std::vector<std::string> lines = {
      LogLine("Dec", 3, 9, "BBS " + c),
      LogLine("Dec", 3, 9, "BBS " + c + "-7"),
      LogLine("Dec", 3, 9, "BBS  " + c),
      LogLine("Dec", 3, 9, "BBS" + c),
      LogLine("Dec", 3, 9, "BBS Q" + c),
      LogLine("Dec", 3, 9, "BBS " + c.substr(0, c.size() - 1)),
      "Sun Dec " + c + " 09:15:07 BBS " + c,
      LogLine("Dec", 3, 9, Message("MSGIN", c, "P")),
      LogLine("Dec", 3, 9, Message("MSGIN", c, "B$", "(REJ)")),
      LogLine("Dec", 3, 9, Message("MSGIN", "QX2AB", "P", c)),
      LogLine("Dec", 3, 9, Message("MSGFWD", c, "T")),
      LogLine("Dec", 3, 9, Message("MSGREAD", c + c, "P")),
      LogLine("Dec", 3, 9, Message("MSGKILL", c, "B")),
      LogLine("Dec", 3, 9, "BYE " + c),
      LogLine("Dec", 4, 9, "MSGINX " + c),
  };
  // The count is taken first because the loop appends to the same vector; the shortened copies are
  // not shortened again.
  const size_t count = lines.size();
  for (size_t i = 0; i < count; ++i) {
    // 24 characters are the stamp without its last blank, so the cuts run from a line with no
    // event up to one byte short of the whole.
    for (size_t length = 24; length < lines[i].size(); ++length) {
      lines.push_back(lines[i].substr(0, length));
    }
  }
  return lines;
}

TEST(StationMatchesTest, DecidesAsThePlainRuleOnEveryLine) {
  Selection every;
  Selection no_bulletins;
  no_bulletins.bull_on = false;
  Selection dec_4;
  dec_4.begin_date = dec_4.end_date = "Dec 04";
  // Of the generated lines, those made from the MSGINX line carry December 4.
  FillSelectedDays(dec_4, 339, 339);
  const std::string_view keywords[] = {"MSGIN", "MSGFWD", "MSGREAD", "MSGKILL", "BBS",
                                       "BYE",   "MSGINX", "B",       "",        "MSGINXXXX"};
  for (std::string_view call : {"QX1AB", "Q", "QX1AB-7", ""}) {
    // An empty call gets the lines of QX1AB, so that it is refused on lines that do name a
    // station.
    const std::vector<std::string> lines = StationLines(call.empty() ? "QX1AB" : call);
    for (const Selection* selection : {&every, &no_bulletins, &dec_4}) {
      for (std::string_view keyword : keywords) {
        // One object answers for all the lines, so anything it wrongly carried from one line to
        // the next would show as a difference.
        const StationTest test(*selection, keyword, call);
        for (const std::string& line : lines) {
          EXPECT_EQ(test(line), PlainStationMatches(*selection, line, keyword, call))
              << keyword << " " << call << " in \"" << line << '"';
        }
      }
    }
  }
}

// Lines of every length to 300 with the text, or a near miss of it, at every place and in
// both cases, and bytes that differ from letters in the case bit alone.
std::vector<std::string> StringLines(std::string_view text) {
  std::vector<std::string> lines;
  const std::string filler = "Sun Dec  3 09:15:07 2026 MSGFWD qx1ab 4711 B$ @`[{^~ \xc1\xe1 ";
  // From 80 on the lengths are 80, 117, 154, 191, 228 and 265; the last one still has room for the
  // text of 260 letters, at places 0 to 5.
  for (size_t length = 0; length <= 300; length += length < 80 ? 1 : 37) {
    std::string line;
    while (line.size() < length) line += filler;
    line.resize(length);
    lines.push_back(line);
    // The sum is compared, not `length - text.size()`, which would wrap round for a text longer
    // than the line.
    for (size_t at = 0; at + text.size() <= length; at += at < 40 ? 1 : 13) {
      std::string with = line;
      with.replace(at, text.size(), text);
      lines.push_back(with);
      lines.push_back(UpperCase(with));
      std::string small = with;
      // Only the text's own bytes are made small; the filler around it keeps its case.
      for (size_t i = at; i < at + text.size(); ++i) {
        if (small[i] >= 'A' && small[i] <= 'Z')
          small[i] = static_cast<char>(small[i] | 0x20);
      }
      lines.push_back(small);
      // An empty text has no last byte to change, and the index would wrap round at place 0.
      if (!text.empty()) {
        std::string near_miss = with;
        // Flipping the top bit makes 'Q' (0x51) into 0xD1, which no change of case turns back into
        // Q.
        near_miss[at + text.size() - 1] = static_cast<char>(near_miss[at + text.size() - 1] ^ 0x80);
        lines.push_back(near_miss);
      }
    }
  }
  return lines;
}

TEST(StringMatchesTest, DecidesAsThePlainRuleOnEveryLine) {
  Selection every;
  Selection dec_3;
  dec_3.begin_date = dec_3.end_date = "Dec 03";
  FillSelectedDays(dec_3, 338, 338);
  // The lines are built from the first text alone; the other two must come from the filler. MSGFWD
  // and $ both stand in it once a line has 45 bytes, unless the first text was laid over them.
  const std::string texts[][3] = {
      {"QT0Q", "MSGFWD", "$"},
      {"ZZNOMATCHZZ", "", ""},
      {"@", "", ""},
      {"[", "{", ""},
      {"\xc1", "", ""},
      {"A", "", ""},
      {"QX1AB 4711 B$ @`[{^~", "", ""},
      {"MSGFWD QX1AB", "B$", "SUN"},
      {"qx1ab", "", ""},  // a small letter is in no capital form
      {"", "", ""},
      {std::string(260, 'W'), "", ""},
  };
  for (const auto& three : texts) {
    const std::vector<std::string> lines = StringLines(three[0]);
    for (const Selection* selection : {&every, &dec_3}) {
      const StringTest test(*selection, three);
      for (const std::string& line : lines) {
        EXPECT_EQ(test(line), PlainStringMatches(*selection, line, three))
            << three[0] << " in \"" << line << '"';
      }
    }
  }
}

}  // namespace
}  // namespace kwb
