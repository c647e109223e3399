/*
 * Drives the error box, the progress box and the yes/no question through a Screen on a
 * TestBackend. The error box has left the screen by the time its call returns, so its tests look
 * at the recorded frames: the first from the pause, the second from the key read. The progress box
 * stays up and is read from the live model.
 */
#include "z3k/screen/message_area.h"

#include <gtest/gtest.h>

#include "z3k/screen/test_backend.h"

namespace z3k::screen {
namespace {

TEST(ErrorBoxTest, BlinksThreeSecondsThenWaitsForAFreshKey) {
  TestBackend backend;
  Screen screen(backend);
  backend.TypeAhead("x");
  backend.Type("k");
  ShowErrorBox(screen, "Invalid response");

  // One frame for the pause and one for the key read. The typed-ahead "x" adds none, because it is
  // dropped and not read.
  ASSERT_EQ(backend.frames().size(), 2u);
  const TestBackend::Frame& blinking = backend.frames()[0];
  EXPECT_EQ(blinking.reason, TestBackend::FrameReason::kDelay);
  EXPECT_EQ(blinking.delay_ms, 3000);
  EXPECT_EQ(blinking.model.At(21, 1).ch, 201);
  EXPECT_EQ(blinking.model.AttrAt(21, 1), 4);
  EXPECT_EQ(blinking.model.AttrAt(23, 80), 4);
  EXPECT_EQ(blinking.model.Text(22, 3, 16), "Invalid response");
  // 140 is 128 + 12: the blink bit on top of colour 12. Once the pause is over the same cell holds
  // plain 12.
  EXPECT_EQ(blinking.model.AttrAt(22, 3), 140);
  // The 16 characters of the message fill columns 3 to 18, so blanks run from 19 to 79, up to the
  // frame in column 80.
  EXPECT_EQ(blinking.model.Text(22, 19, 61), std::string(61, ' '));
  EXPECT_EQ(blinking.model.AttrAt(22, 40), 7);

  const TestBackend::Frame& waiting = backend.frames()[1];
  EXPECT_EQ(waiting.reason, TestBackend::FrameReason::kKeyRead);
  EXPECT_EQ(waiting.model.AttrAt(22, 3), 12);
  EXPECT_EQ(waiting.model.Text(23, 52, 27), " Press any key to continue ");

  EXPECT_EQ(backend.keys_left(), 0);  // "x" was dropped, "k" answered
  for (int row = 21; row <= 23; ++row) EXPECT_EQ(screen.model().RowText(row), "") << row;
}

TEST(ErrorBoxTest, ALongMessageGivesUpTheStartOfItsPathAndKeepsTheFrame) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::string deep = "C:\\STATION\\INCOMING\\FROM-QK1XYZ\\2026\\DECEMBER\\WEEK-51\\DAY-20";
  // The room is 76 characters. The first message has 82: 12 before the path, 60 of directories, 9
  // for "\PROG.001" and the closing quote. Whole leading directories give way to "...", as few as
  // will do: without "C:\STATION" it comes to 75. In the second, keeping "\2026" would make 78, so
  // the path starts at "\DECEMBER" and the message has 73.
  const Case cases[] = {
      {"Can't find \"" + deep + "\\PROG.001\"",
       "Can't find \"...\\INCOMING\\FROM-QK1XYZ\\2026\\DECEMBER\\WEEK-51\\DAY-20\\PROG.001\""},
      {"ERROR - Character Count Error in : \"" + deep + "\\PROG.002\"",
       "ERROR - Character Count Error in : \"...\\DECEMBER\\WEEK-51\\DAY-20\\PROG.002\""},
      // The pick list names the file without quotes.
      {deep + "\\GONE.BIN does not exist.",
       "...\\FROM-QK1XYZ\\2026\\DECEMBER\\WEEK-51\\DAY-20\\GONE.BIN does not exist."},
      // A name longer than the room keeps its end.
      {"Can't find \"C:\\" + std::string(90, 'N') + "\"",
       "Can't find \"..." + std::string(60, 'N') + "\""},
      // Nothing that looks like a path: cut at the end.
      {std::string(100, 'w'), std::string(76, 'w')},
      {"Invalid response", "Invalid response"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittedMessage(c.text, kErrorTextWidth), c.shown) << c.text;
    EXPECT_LE(c.shown.size(), kErrorTextWidth);

    TestBackend backend;
    Screen screen(backend);
    backend.Type("k");
    ShowErrorBox(screen, c.text);
    // Frame 0 is the blinking pause; frame 1 is the key read, with the message steady.
    const ScreenModel& waiting = backend.frames().at(1).model;
    EXPECT_EQ(waiting.Text(22, 3, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(waiting.At(22, 80).ch, 186) << c.text;  // the right frame stands
    EXPECT_EQ(waiting.AttrAt(22, 80), 4) << c.text;
  }
}

TEST(ProgressBoxTest, ScaleAndMarksStandWhereTheyBelong) {
  TestBackend backend;
  Screen screen(backend);
  // Stale characters in the mark row show whether opening with true really clears it.
  screen.FillRect({22, 1, 22, 80}, 'z', Attr(kLightGrey));
  ProgressBox progress;
  progress.Open(screen, true);
  // A reference to the live model, so each check below sees what has been drawn up to then.
  const ScreenModel& cells = screen.model();
  EXPECT_EQ(cells.Text(21, 3, 4), " 0% ");
  EXPECT_EQ(cells.Text(21, 19, 5), " 25% ");
  EXPECT_EQ(cells.Text(21, 37, 5), " 50% ");
  EXPECT_EQ(cells.Text(21, 55, 5), " 75% ");
  EXPECT_EQ(cells.Text(21, 73, 6), " 100% ");
  EXPECT_EQ(cells.AttrAt(21, 74), 15);
  EXPECT_EQ(cells.AttrAt(21, 2), 15);  // the frame is white too
  EXPECT_EQ(cells.Text(22, 2, 78), std::string(78, ' '));

  progress.Tick(screen);
  progress.Tick(screen);
  screen.SetWindow({15, 2, 15, 60});  // a note moves the window between marks
  screen.Write("Split [A.Z3K] : Creating A.2 of 3 (1 K)");
  // The box keeps its own place for the next mark: the third goes to row 22, column 5, though the
  // window and the cursor now stand in row 15.
  progress.Tick(screen);
  EXPECT_EQ(cells.Text(22, 2, 5), " \xB0\xB0\xB0 ");
  EXPECT_EQ(cells.AttrAt(22, 5), 14);
  progress.Tick(screen);  // the next mark follows the last
  EXPECT_EQ(cells.Text(22, 2, 6), " \xB0\xB0\xB0\xB0 ");

  // A second box on the same screen: the marks it finds there were drawn by the first.
  ProgressBox kept;
  kept.Open(screen, false);  // without clearing, earlier marks stay
  EXPECT_EQ(cells.Text(22, 3, 3), "\xB0\xB0\xB0");
  EXPECT_EQ(screen.window(), ProgressBox::kMarkWindow);
}

TEST(ReadYesNoTest, WaitsForYOrNInEitherCase) {
  struct Case {
    const char* keys;
    bool answer;
    int left;
  };
  // In the third case "x", Esc and F1 are passed over, "Y" answers, and the "n" after it stays
  // unread, which is the one key left.
  for (const Case& c : {Case{"y", true, 0}, Case{"N", false, 0}, Case{"x{Esc}{F1}Yn", true, 1},
                        Case{"qn", false, 0}}) {
    TestBackend backend;
    Screen screen(backend);
    backend.Type(c.keys);
    EXPECT_EQ(ReadYesNo(screen), c.answer) << c.keys;
    EXPECT_EQ(backend.keys_left(), c.left) << c.keys;
  }
  // Without an answer the question goes on reading, so an empty script must end in KeysEnded and
  // not in a default answer.
  TestBackend silent;
  Screen screen(silent);
  EXPECT_THROW(ReadYesNo(screen), KeysEnded);
}

}  // namespace
}  // namespace z3k::screen
