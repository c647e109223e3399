// The forwarding lines counted in parts against the count one line at a time.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "common/tests/hostile_log.h"
#include "kqtr/kqtr.h"
#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace kqtr {
namespace {

TEST(CountInPartsTest, GivesTheGridsAndStampOfTheLineByLineCount) {
  const std::string start = "Tue Jan  1 00:00:00 1991 BBS QX1AA\r\n";
  const std::string log = start + hostile_log::MixedLog(1000, 11);
  const std::string unfinished = "Sun Jun 30 23:59:30 1991 MSGFWD QX9AB 4713 T 800 1@NTSCA";
  // The last line of the second text and the whole of the fourth have no line end, as when the log
  // is read in the middle of a write. The third has the DOS end-of-file character between two
  // copies of the log.
  const std::vector<std::string> texts = {log, log + unfinished, log + "\x1a" + log, unfinished};
  testkit::ScratchDir dir;
  const std::string path = (dir / "msys.log").string();

  ForwardingHistory earlier;
  earlier.traffic.cells[3][2] = 7;
  // One below the cap: a first bulletin of day 20, hour 14 fills the cell, and further ones must
  // leave it there however the parts are summed.
  earlier.bulletin.cells[20][14] = std::numeric_limits<std::int32_t>::max() - 1;
  earlier.private_mail.cells[0][11] = -5;
  for (const std::string& text : texts) {
    testkit::WriteFile(dir / "msys.log", text);
    // No stamp; a stamp in the middle of the log; the stamp of a line past its middle.
    const size_t third = text.find("MSGFWD", text.size() / 3);
    const size_t two_thirds = text.find("MSGFWD", 2 * text.size() / 3);
    std::vector<std::string> stamps = {"0"};
    // The keyword stands at index 25, after the 24-character stamp and a blank. In the text of 56
    // characters the search from 18 finds 25 and gives substr(0, 24), while the one from 37 finds
    // nothing.
    for (size_t at : {third, two_thirds}) {
      if (at != std::string::npos && at >= 25)
        stamps.push_back(text.substr(at - 25, 24));
    }
    for (const std::string& stamp : stamps) {
      earlier.stamp = stamp;
      ForwardingHistory expected = earlier;
      // One reader serves all the counts below, so each has to scan the log from its beginning.
      platform::TextReader reader = platform::TextReader::OpenOrThrow(path);
      CountForwardingLines(reader, expected, {.line_by_line = true});
      for (const common::ScanPlan& plan : hostile_log::Plans()) {
        SCOPED_TRACE("stamp \"" + stamp + "\", " + std::to_string(plan.parts) + " parts");
        // Counting adds to the grids and moves the stamp, so each plan needs a fresh copy.
        ForwardingHistory history = earlier;
        CountForwardingLines(reader, history, plan);
        EXPECT_EQ(history.stamp, expected.stamp);
        EXPECT_EQ(history.traffic.cells, expected.traffic.cells);
        EXPECT_EQ(history.bulletin.cells, expected.bulletin.cells);
        EXPECT_EQ(history.private_mail.cells, expected.private_mail.cells);
      }
    }
  }
}

}  // namespace
}  // namespace kqtr
