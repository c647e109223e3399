#include "common/log_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace common {
namespace {

// A log line with the keyword at column 26: "Sun Jun 30 21:49:08 1991 MSGFWD ...".
std::string Stamped(std::string stamp, std::string rest) {
  return stamp + " " + rest;
}

TEST(LogLineFieldsTest, DayWithBlankOrZeroAndShortLines) {
  struct Case {
    std::string line;
    int day, hour, month, weekday;
  };
  const std::vector<Case> cases = {
      {"Sun Jun  3 21:49:08 1991 BBS QX9AB", 3, 21, 6, 1},
      {"Sat Dec 03 07:00:00 1991 BBS QX9AB", 3, 7, 12, 7},
      {"Wed Jan 31 00:05:00 1992", 31, 0, 1, 4},
      {"Mon Jun ?? 12:00:00 1991 MSGFWD X", 0, 12, 6, 2},  // garbled day
      {"Mon Jun 3   1:00:00 1991", 0, 1, 6, 2},            // "3 " is no number
      {"sun jun 13 -1:00:00", 13, -1, 0, 0},               // names keep their case
      {"Fri Jul  9", 9, 0, 7, 6},                          // hour past the end
      {"Fri Jul  ", 0, 0, 7, 6},                           // a day of blanks only
      {"Thu Ju", 0, 0, 0, 5},
      {"", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(DayOfLine(c.line), c.day);
    EXPECT_EQ(HourOfLine(c.line), c.hour);
    EXPECT_EQ(MonthOfLine(c.line), c.month);
    EXPECT_EQ(WeekdayOfLine(c.line), c.weekday);
  }
}

TEST(LogLineFieldsTest, TimeKeyAndStampText) {
  EXPECT_EQ(TimeKey("Sun Jun 30 21:49:08 1991 MSGFWD QX9AB"), 630214908);
  EXPECT_EQ(TimeKey("Tue Jan  1 23:00:00 1991"), 101230000);
  EXPECT_EQ(TimeKey("Tue Dec 31 23:59:59 1991"), 1231235959);
  // No month name: month 0, below every January stamp; "0" keys as 0.
  EXPECT_EQ(TimeKey("Tue Xyz 02 10:11:12 1991"), 2101112);
  EXPECT_EQ(TimeKey("0"), 0);
  EXPECT_EQ(TimeKey(""), 0);

  EXPECT_EQ(TimeStampText("Sun Jun 30 21:49:08 1991 MSGFWD QX9AB"), "Sun Jun 30 21:49:08 1991");
  EXPECT_EQ(TimeStampText("Sun Jun 30"), "Sun Jun 30");
}

TEST(LogLineEventTest, FirstOccurrenceMustBeginAtColumn26) {
  struct Case {
    std::string line;
    std::string_view keyword;
    bool is_event;
  };
  const std::string stamp = "Sun Jun 30 21:49:08 1991";
  const std::vector<Case> cases = {
      {Stamped(stamp, "MSGFWD QX9AB 12 B$"), kMsgFwd, true},
      {Stamped(stamp, "MSGFWD"), kMsgFwd, true},  // the keyword ends the line
      {Stamped(stamp, "MSGFW"), kMsgFwd, false},
      {Stamped(stamp, "MSGIN QX9AB"), kMsgFwd, false},
      {Stamped(stamp, " MSGFWD QX9AB"), kMsgFwd, false},  // at column 27
      {"MSGFWD Jun 30 21:49:08 1991 MSGFWD QX9AB", kMsgFwd, false},
      // An occurrence just before column 26, and a stray letter at column 25.
      {"Sun Jun 30 21:49:08 19BBSBBS QX9AB", kBbs, false},
      {"Sun Jun 30 21:49:08 1991BBBS QX9AB", kBbs, true},
      {Stamped(stamp, "BBS QX9AB BBS"), kBbs, true},  // later occurrences do not matter
      {Stamped(stamp, "BYE QX9AB"), kBye, true},
      {Stamped(stamp, "MSGREAD QX9AB"), kMsgRead, true},
      {Stamped(stamp, "MSGKILL HClean"), kMsgKill, true},
      {Stamped(stamp, "MSGIN QX9AB"), kMsgIn, true},
      {"", kMsgIn, false},
      // Lines of 33 characters and more are tested eight bytes at a time.
      {"Sun Jun 30 21:49:08 1991 MSGFWD QX9AB", kMsgFwd, true},
      {"Sun Jun 30 21:49:08 1991 MSGFWX QX9AB", kMsgFwd, false},
      {"Sun Jun 30 21:49:08 1991 MSGFW", kMsgFwd, false},
      {"Sun Jun 30 21:49:08 1991 MSGINX 1 BBS", kMsgIn, true},
      {"Mon Mar 30 21:49:08 MSGIN MSGIN QX9AB 1 P", kMsgIn, false},
      {"MSG Jun 30 21:49:08 1991 MSGREAD QX9AB 1", kMsgRead, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(IsEvent(c.line, c.keyword), c.is_event);
    EXPECT_EQ(IsEvent(c.line, PatternOf(c.keyword)), c.is_event);
  }
}

TEST(LogLineEventTest, CallSignColumnsAndWords) {
  EXPECT_EQ(CallSignColumn(kMsgIn), 32u);
  EXPECT_EQ(CallSignColumn(kMsgFwd), 33u);
  EXPECT_EQ(CallSignColumn(kMsgRead), 34u);
  EXPECT_EQ(CallSignColumn(kMsgKill), 34u);
  EXPECT_EQ(CallSignColumn(kBbs), 30u);
  EXPECT_EQ(CallSignColumn(kBye), 30u);

  const std::string line = "Sun Jun 30 21:49:08 1991 BBS QX9AB-3";
  EXPECT_EQ(WordAt(line, CallSignColumn(kBbs)), "QX9AB-3");
  EXPECT_EQ(WordAt("Sun Jun 30 21:49:08 1991 MSGFWD QX9AB 12", 33), "QX9AB");
  EXPECT_EQ(WordAt(line, 29), "");  // a blank begins no word
  EXPECT_EQ(WordAt(line, line.size() + 1), "");
  EXPECT_EQ(WordAt(line, 0), "");
}

TEST(LogLineKindTest, NinthWordAndRefusals) {
  struct Case {
    std::string line;
    char kind;
  };
  const std::string stamp = "Sun Jun 30 21:49:08 1991";
  const std::vector<Case> cases = {
      {Stamped(stamp, "MSGFWD QX9AB 1234 B$ 800 ALL@EU"), 'B'},
      {Stamped(stamp, "MSGFWD QX9AB 1234 P$ 800 ALL@EU"), 'B'},  // "$" wins over "P"
      {Stamped(stamp, "MSGFWD QX9AB 1234 T$ 800 ALL@EU"), 'B'},
      {Stamped(stamp, "MSGFWD QX9AB 1234 PN 800 QX1AA"), 'P'},
      {Stamped(stamp, "MSGFWD QX9AB 1234 TN 800 12345@NTSCA Traffic for the county"), 'T'},
      {Stamped(stamp, "MSGFWD QX9AB 1234 P"), 'P'},  // a ninth word of one letter
      {Stamped(stamp, "MSGFWD QX9AB 1234 TN 800 12345@NTSCA"), 'T'},
      {Stamped(stamp, "MSGFWD QX9AB 1234 A 800 QX1AA"), 'X'},
      {Stamped(stamp, "MSGFWD QX9AB 1234 p 800 QX1AA"), 'X'},
      {Stamped(stamp, "MSGFWD QX9AB 1234 P 800 QX1AA (REJ)"), 'R'},
      {Stamped(stamp, "MSGIN QX9AB 1234 T (REJ) 12345@NTSCA"), 'R'},
      {"(REJ)", 'R'},
      // The marker ending lines of 16 and of 35 characters, and at column 17.
      {std::string(11, 'x') + "(REJ)", 'R'},
      {std::string(30, 'x') + "(REJ)", 'R'},
      {std::string(16, 'x') + "(REJ)" + std::string(20, 'x'), 'R'},
      {std::string(30, 'x') + "(REJ", 'X'},
      {Stamped(stamp, "MSGFWD QX9AB 1234 P (REJ"), 'P'},  // no closing bracket
      {Stamped(stamp, "BBS QX9AB"), 'X'},                 // seven words
      {Stamped(stamp, "MSGFWD QX9AB 1234   "), 'X'},      // blanks after the eighth word
      // Words are separated by runs of blanks: a day with a leading blank is one word.
      {"Sun Jun  3 21:49:08 1991 MSGFWD QX9AB   1234    T", 'T'},
      {"", 'X'},
      // Leading blanks end an empty first word; the ninth word found past 64 columns and
      // at the 64th, and a blank run over the 64th.
      {" a b c d e f g T", 'T'},
      {"  a b c d e f g T x", 'T'},
      {"a b c d e f g h" + std::string(70, ' ') + "P$", 'B'},
      {std::string(56, 'w') + " b c d e f g h T", 'T'},
      {std::string(50, 'w') + " b c d e f g" + std::string(6, ' ') + "T", 'X'},
      {std::string(48, 'w') + " b c d e f g h" + std::string(1, ' ') + "T", 'T'},
      {std::string(62, 'w') + " b c d e f g h" + std::string(60, 'x') + " T", 'T'},
      {std::string(62, 'w') + " b c d e f g" + std::string(60, ' ') + "h", 'X'},
      {"a b c d e f g h " + std::string(200, ' '), 'X'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(static_cast<char>(MessageKind(c.line)), c.kind);
  }
}

// The lines a ResumeScan hands out from a log of `lines`, after `stamp`.
std::vector<std::string> Resumed(const std::vector<std::string>& lines, std::string_view stamp,
                                 const std::string& raw_text = {}) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msys.log", raw_text.empty() ? testkit::DosText(lines) : raw_text);
  platform::TextReader log = platform::TextReader::OpenOrThrow((dir / "msys.log").string());
  ResumeScan scan(log, stamp);
  std::vector<std::string> out;
  std::string line;
  while (scan.Next(line)) out.push_back(line);
  EXPECT_FALSE(scan.Next(line));  // stays at the end

  // The scan by views hands out the same lines.
  log.Rewind();
  ResumeScan view_scan(log, stamp);
  std::vector<std::string> viewed;
  std::string_view view;
  while (view_scan.Next(view)) viewed.emplace_back(view);
  EXPECT_EQ(viewed, out);
  return out;
}

TEST(ResumeScanTest, WhereCountingStarts) {
  const std::string jan2 = "Wed Jan  2 10:00:00 1991 BBS QX1AA";
  const std::string jan3 = "Thu Jan  3 11:00:00 1991 MSGFWD QX1AA 1 P";
  const std::string jan4 = "Fri Jan  4 12:00:00 1991 BYE QX1AA";
  const std::vector<std::string> log = {jan2, jan3, jan4};
  struct Case {
    std::string name;
    std::string stamp;
    std::vector<std::string> counted;
  };
  const std::vector<Case> cases = {
      {"no stamp yet", "0", log},
      {"log begun anew after the stamp", "Tue Jan  1 09:00:00 1991", log},
      {"first line carries the stamp", "Wed Jan  2 10:00:00 1991", log},
      {"second line carries the stamp", "Thu Jan  3 11:00:00 1991", {jan4}},
      {"last line carries the stamp", "Fri Jan  4 12:00:00 1991", {}},
      {"stamp of December not found", "Tue Dec 31 23:00:00 1990", log},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Resumed(log, c.stamp), c.counted);
  }
}

TEST(ResumeScanTest, FirstOfSeveralLinesWithTheStampAndLineEnds) {
  const std::string a = "Wed Jan  2 10:00:00 1991 BBS QX1AA";
  const std::string b = "Thu Jan  3 11:00:00 1991 MSGFWD QX1AA 1 P";
  const std::string b2 = "Thu Jan  3 11:00:00 1991 MSGFWD QX2BB 2 T";
  const std::string c = "Fri Jan  4 12:00:00 1991 BYE QX1AA";
  // Counting starts after the first line that holds the stamp anywhere.
  EXPECT_EQ(Resumed({a, b, b2, c}, "Thu Jan  3 11:00:00 1991"), (std::vector<std::string>{b2, c}));
  // A last line without its line end is still being written: it is no line yet, also
  // when it is cut between CR and LF, and it is not looked at for the stamp. A line that
  // a Ctrl-Z ends is finished.
  EXPECT_EQ(Resumed({}, "0", a + "\r\n" + c), (std::vector<std::string>{a}));
  EXPECT_EQ(Resumed({}, "0", a + "\r\n" + c + "\r"), (std::vector<std::string>{a}));
  EXPECT_EQ(Resumed({}, "0", c), (std::vector<std::string>{}));
  EXPECT_EQ(Resumed({}, "Fri Jan  4 12:00:00 1991", a + "\r\n" + b + "\r\n" + c),
            (std::vector<std::string>{a, b}));
  EXPECT_EQ(Resumed({}, "0", a + "\r\n" + c + "\x1a"), (std::vector<std::string>{a, c}));
  EXPECT_EQ(Resumed({}, "0", a + "\r\n\x1a" + c + "\r\n"), (std::vector<std::string>{a}));
  // An empty line at the end is a line of its own.
  EXPECT_EQ(Resumed({}, "0", a + "\r\n\r\n"), (std::vector<std::string>{a, ""}));
  // Lines are cut to 255 characters.
  std::string long_line = a + std::string(300, 'x');
  EXPECT_EQ(Resumed({long_line, c}, "0"), (std::vector<std::string>{long_line.substr(0, 255), c}));
}

TEST(ResumeScanTest, EmptyLogHandsOutNothing) {
  EXPECT_TRUE(Resumed({}, "0", "\x1a").empty());
  EXPECT_TRUE(Resumed({}, "Thu Jan  3 11:00:00 1991", "\x1a").empty());
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msys.log", "");
  platform::TextReader log = platform::TextReader::OpenOrThrow((dir / "msys.log").string());
  ResumeScan scan(log, "0");
  std::string line = "untouched";
  EXPECT_FALSE(scan.Next(line));
}

}  // namespace
}  // namespace common
