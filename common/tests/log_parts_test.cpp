#include "common/log_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "common/log_line.h"
#include "common/log_scan.h"
#include "common/tests/hostile_log.h"
#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace common {
namespace {

// Counts that keep every line, to hold the lines themselves against ResumeScan's.
struct AllLines {
  std::vector<std::string> lines;
  void Line(std::string_view line) { lines.emplace_back(line); }
  // The later part's lines go behind this one's, so parts joined in the wrong order fail the
  // comparison just as lost or doubled lines do.
  void Append(const AllLines& later) {
    lines.insert(lines.end(), later.lines.begin(), later.lines.end());
  }
};

std::vector<std::string> LineByLine(const std::string& path, const std::string& stamp,
                                    UnfinishedLine unfinished) {
  platform::TextReader log = platform::TextReader::OpenOrThrow(path);
  ResumeScan scan(log, stamp, unfinished);
  std::vector<std::string> lines;
  std::string line;
  while (scan.Next(line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> InParts(const std::string& path, const std::string& stamp,
                                 const ScanPlan& plan) {
  platform::TextReader reader = platform::TextReader::OpenOrThrow(path);
  const platform::BlockFile log(reader);
  EXPECT_TRUE(log.IsOpen());
  return CountInParts(log, stamp, AllLines{}, plan).lines;
}

TEST(CountInPartsTest, HandsOutTheLinesThatTheLineByLineScanHandsOut) {
  // The log begins early in the year, so that the stored stamps are looked for.
  const std::string mixed =
      "Tue Jan  1 00:00:00 1991 BBS QX1AA\r\n" + hostile_log::MixedLog(300, 7);
  const std::string whole = "Mon Jun 12 10:20:00 1991 BBS QX9AB\r\n";
  const std::string unfinished = "Tue Jun 13 23:59:00 1991 MSGFWD QX9AB 1 T";
  const std::vector<std::string> texts = {
      "",
      "\x1a",
      unfinished,
      unfinished + "\x1a",
      "\n",
      "\r\n\r\n",
      whole + unfinished,
      whole + unfinished + "\r",
      whole + std::string(700, 'y'),
      whole + std::string(700, 'y') + "\x1a" + whole,
      mixed,
      mixed + unfinished,
      mixed + std::string(3000, 'z'),
      mixed.substr(0, mixed.size() / 2) + "\x1a" + mixed,
      hostile_log::MixedLog(300, 8) + whole + unfinished,
      mixed.substr(0, mixed.size() / 3) + whole + mixed + whole,
  };
  // The first line's stamp, stamps in the middle and at the end, one of the unfinished
  // line, one that no line holds, one that stands past column 230, and none.
  const std::vector<std::string> stamps = {
      "0",
      "Mon Jun 12 10:20:00 1991",
      mixed.substr(mixed.find('\n', mixed.size() / 3) + 1, kStampWidth),
      mixed.substr(mixed.find('\n', mixed.size() / 2) + 1, kStampWidth),
      "Tue Jun 13 23:59:00 1991",
      "Tue Dec 31 23:59:59 1991",
      "",
  };
  testkit::ScratchDir dir;
  const std::string path = (dir / "msys.log").string();
  for (size_t t = 0; t < texts.size(); ++t) {
    testkit::WriteFile(dir / "msys.log", texts[t]);
    for (const std::string& stamp : stamps) {
      for (UnfinishedLine last_line : {UnfinishedLine::kLeftForNextRun, UnfinishedLine::kCounted}) {
        const std::vector<std::string> expected = LineByLine(path, stamp, last_line);
        for (ScanPlan plan : hostile_log::Plans()) {
          plan.unfinished = last_line;
          SCOPED_TRACE("text " + std::to_string(t) + ", stamp \"" + stamp + "\", " +
                       std::to_string(plan.parts) + " parts, blocks of " +
                       std::to_string(plan.block_size) +
                       (last_line == UnfinishedLine::kCounted ? ", unfinished line counted" : ""));
          EXPECT_EQ(InParts(path, stamp, plan), expected);
        }
      }
    }
  }
}

// A listing that keeps the lines it is handed, and stops after `most` of them.
struct KeptLines {
  size_t most = static_cast<size_t>(-1);
  std::vector<std::string> lines;
  bool Line(std::string_view line) {
    lines.emplace_back(line);
    return lines.size() < most;
  }
};

TEST(ListInPartsTest, ListsTheMatchingLinesInTheOrderOfTheLineByLineScan) {
  const std::string mixed = hostile_log::MixedLog(400, 9);
  const std::string unfinished = "Tue Jun 13 23:59:00 1991 MSGFWD QX9AB 1 T";
  const std::vector<std::string> texts = {"", mixed, mixed + unfinished,
                                          mixed.substr(0, mixed.size() / 2) + "\x1a" + mixed,
                                          std::string(3000, 'z') + "\r\n" + mixed};
  // Lines of one kind, lines that only a few parts hold, and none at all.
  const std::vector<std::string> wanted = {"MSGFWD", "QX9AB", "no such text"};
  testkit::ScratchDir dir;
  const std::string path = (dir / "msys.log").string();
  for (size_t t = 0; t < texts.size(); ++t) {
    testkit::WriteFile(dir / "msys.log", texts[t]);
    platform::TextReader reader = platform::TextReader::OpenOrThrow(path);
    const platform::BlockFile log(reader);
    for (const std::string& text : wanted) {
      auto matches = [&](std::string_view line) {
        return line.find(text) != std::string_view::npos;
      };
      std::vector<std::string> expected;
      for (const std::string& line : LineByLine(path, "0", UnfinishedLine::kCounted)) {
        if (matches(line))
          expected.push_back(line);
      }
      for (ScanPlan plan : hostile_log::Plans()) {
        plan.unfinished = UnfinishedLine::kCounted;
        SCOPED_TRACE("text " + std::to_string(t) + ", \"" + text + "\", " +
                     std::to_string(plan.parts) + " parts");
        KeptLines all;
        ListInParts(log, matches, all, plan);
        EXPECT_EQ(all.lines, expected);
        // A listing that stops is handed no further line.
        KeptLines three{3, {}};
        ListInParts(log, matches, three, plan);
        EXPECT_EQ(three.lines,
                  std::vector<std::string>(
                      expected.begin(), expected.begin() + std::min<size_t>(3, expected.size())));
      }
    }
  }
}

// A log rewritten in place (a trimmed copy put over it) after the parts were first looked
// at is listed as it stands now, as one reader going through it would list it: no line
// torn at a cut of the old log, none lost from a part that held no match before.
TEST(ListLogTest, ListsALogRewrittenUnderTheFirstLookAsItStandsNow) {
  const std::string old_log = hostile_log::MixedLog(400, 9);
  const std::string trimmed = hostile_log::MixedLog(150, 4);
  testkit::ScratchDir dir;
  const std::string path = (dir / "msys.log").string();
  testkit::WriteFile(dir / "msys.log", trimmed);
  std::vector<std::string> expected;
  for (const std::string& line : LineByLine(path, "0", UnfinishedLine::kCounted)) {
    if (line.find("QX9AB") != std::string::npos)
      expected.push_back(line);
  }
  ASSERT_FALSE(expected.empty());
  for (ScanPlan plan : hostile_log::Plans()) {
    plan.unfinished = UnfinishedLine::kCounted;
    SCOPED_TRACE(std::to_string(plan.parts) + " parts");
    testkit::WriteFile(dir / "msys.log", old_log);
    platform::TextReader reader = platform::TextReader::OpenOrThrow(path);
    std::atomic<bool> rewritten = false;
    auto matches = [&](std::string_view line) {
      // The same inode, truncated and written anew, as cp does.
      if (!rewritten.exchange(true))
        std::ofstream(path, std::ios::binary | std::ios::trunc) << trimmed;
      return line.find("QX9AB") != std::string_view::npos;
    };
    KeptLines listed;
    ListLog(reader, matches, listed, plan);
    EXPECT_EQ(listed.lines, expected);
  }
}

TEST(CutAtLineEndsTest, CutsJustAfterLineFeedsAndCoversTheFile) {
  testkit::ScratchDir dir;
  const std::string text = hostile_log::MixedLog(400, 3);
  testkit::WriteFile(dir / "msys.log", text);
  platform::TextReader reader = platform::TextReader::OpenOrThrow((dir / "msys.log").string());
  const platform::BlockFile log(reader);
  ASSERT_TRUE(log.IsOpen());
  for (size_t count : {1, 2, 5, 9, 64}) {
    const std::vector<LogPart> parts = CutAtLineEnds(log, count);
    ASSERT_FALSE(parts.empty());
    EXPECT_LE(parts.size(), count);
    EXPECT_EQ(parts.front().begin, 0u);
    EXPECT_EQ(parts.back().end, text.size());
    for (size_t i = 1; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].begin, parts[i - 1].end);
      EXPECT_LT(parts[i - 1].begin, parts[i - 1].end);
      EXPECT_EQ(text[parts[i].begin - 1], '\n');
    }
  }
}

}  // namespace
}  // namespace common
