/*
 * Checks what the Screen calls leave in the cell model, in the cursor and on the backend. Direct
 * writes take screen positions and leave the cursor alone, while window output moves the cursor,
 * wraps and scrolls, with positions counted from the window's corner. Later tests cover line
 * input, saving and restoring, and when the display is brought up to date. Attributes are compared
 * as numbers: the foreground, plus 16 times the background, plus 128 for blinking.
 */
#include "z3k/screen/screen.h"

#include <gtest/gtest.h>

#include "z3k/screen/test_backend.h"

namespace z3k::screen {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  const ScreenModel& cells() const { return screen_.model(); }

  // Declared before screen_, which is constructed on it.
  TestBackend backend_;
  Screen screen_{backend_};
};

TEST_F(ScreenTest, BoxFramesItsRectangleAndCentresItsTitle) {
  screen_.DrawBox({1, 1, 9, 80}, Attr(kWhite, kBlue), Attr(kWhite, kBlue), " Z3K ");
  EXPECT_EQ(cells().At(1, 1).ch, 201);
  EXPECT_EQ(cells().At(1, 80).ch, 187);
  EXPECT_EQ(cells().At(9, 1).ch, 200);
  EXPECT_EQ(cells().At(9, 80).ch, 188);
  EXPECT_EQ(cells().At(5, 1).ch, 186);
  EXPECT_EQ(cells().At(9, 40).ch, 205);
  // Five characters start at column 38, which leaves 37 columns on the left and 38 on the right.
  EXPECT_EQ(cells().Text(1, 38, 5), " Z3K ");
  // A corner, the title, the inside and the opposite corner: 31 is white, 15, on blue, 1 times 16.
  for (auto [row, column] : {std::pair{1, 1}, {1, 38}, {5, 40}, {9, 80}}) {
    EXPECT_EQ(cells().AttrAt(row, column), 31) << row << "," << column;
  }
  EXPECT_EQ(cells().At(10, 1), Cell{});  // nothing below the box

  screen_.DrawFrame({14, 1, 16, 61}, Attr(kWhite, kMagenta), "", FrameLines::kSingle);
  EXPECT_EQ(cells().At(14, 1).ch, 218);
  EXPECT_EQ(cells().At(16, 61).ch, 217);
  EXPECT_EQ(cells().At(15, 61).ch, 179);
  EXPECT_EQ(cells().AttrAt(15, 61), 95);
  EXPECT_EQ(cells().At(15, 30), Cell{});  // a frame leaves its inside alone
}

TEST_F(ScreenTest, DirectWritesCentreClipAndKeepTheCursor) {
  // Parks the cursor away from the writes; the checks near the end show that none of them moved
  // it.
  screen_.MoveTo(5, 7);
  screen_.WriteCentred(8, "Press F1 for Information", Attr(kWhite, kBlue));
  // 24 characters start at column 28, which is 40 less half their length.
  EXPECT_EQ(cells().Text(8, 28, 24), "Press F1 for Information");
  EXPECT_EQ(cells().At(8, 27), Cell{});

  screen_.WriteAt(3, 78, "ABCDE", Attr(kYellow) | kBlink);
  EXPECT_EQ(cells().Text(3, 78, 3), "ABC");
  // 142 is yellow, 14, plus the blink bit, 128.
  EXPECT_EQ(cells().AttrAt(3, 80), 142);
  EXPECT_EQ(cells().At(4, 1), Cell{});  // cut at the row's end, no wrap

  screen_.SetAttributes(8, 28, 5, Attr(kYellow));
  EXPECT_EQ(cells().Text(8, 28, 5), "Press");
  // Five cells from column 28 end at 32, so column 33 keeps its white on blue.
  EXPECT_EQ(cells().AttrAt(8, 32), 14);
  EXPECT_EQ(cells().AttrAt(8, 33), 31);

  EXPECT_EQ(cells().cursor_row(), 5);
  EXPECT_EQ(cells().cursor_column(), 7);
  // Text as wide as the screen or wider starts at column 1, never to the left of it.
  EXPECT_EQ(CentredColumn(80), 1);
  EXPECT_EQ(CentredColumn(100), 1);
}

TEST_F(ScreenTest, WindowOutputWrapsScrollsAndStaysInside) {
  // The dots around the window would show any output that leaves it.
  screen_.FillRect(kFullScreen, '.', Attr(kLightGrey));
  screen_.SetWindow({22, 3, 23, 10});
  screen_.SetAttribute(Attr(kGreen));
  // The window is 8 columns by 2 rows: "A" to "H" fill the first row, "I" to "L" start the second,
  // and the cursor waits in column 5 of row 2.
  screen_.Write("ABCDEFGHIJKL");
  EXPECT_EQ(cells().Text(22, 2, 10), ".ABCDEFGH.");
  EXPECT_EQ(cells().Text(23, 2, 10), ".IJKL.....");
  EXPECT_EQ(screen_.CursorRow(), 2);
  EXPECT_EQ(screen_.CursorColumn(), 5);

  screen_.Write("MNOPQ");  // fills row 23; the last column wraps and scrolls at once
  EXPECT_EQ(cells().Text(22, 2, 10), ".IJKLMNOP.");
  EXPECT_EQ(cells().Text(23, 2, 10), ".Q       .");
  EXPECT_EQ(cells().AttrAt(23, 10), Attr(kGreen));  // the new row takes the attribute
  EXPECT_EQ(cells().Text(21, 1, 12), "............");
  EXPECT_EQ(cells().Text(24, 1, 12), "............");

  // CR goes back to column 1, so the X replaces the Q. LF on the last row scrolls and stays in
  // column 2, where the Y goes and the Z then replaces it.
  screen_.Write("\rX\nY\bZ");  // LF keeps the column, BS steps back over the Y
  EXPECT_EQ(cells().Text(22, 3, 8), "X       ");
  EXPECT_EQ(cells().Text(23, 3, 3), " Z ");

  screen_.MoveTo(1, 1);
  screen_.Write("KLMNOP");
  screen_.MoveTo(1, 4);
  EXPECT_EQ(cells().Text(22, 2, 10), ".KLMNOP  .");

  // The window has two rows, so row 3 is refused as a whole and the cursor isn't pulled to the
  // nearest cell.
  screen_.MoveTo(3, 1);  // outside the window: ignored
  EXPECT_EQ(screen_.CursorRow(), 1);
  EXPECT_EQ(screen_.CursorColumn(), 4);

  // Row 26 is one past the screen. The old window stays whole; the new one isn't clipped to fit.
  screen_.SetWindow({20, 70, 26, 80});  // off the screen: ignored
  EXPECT_EQ(screen_.window(), (Rect{22, 3, 23, 10}));

  screen_.SetAttribute(Attr(kWhite, kRed));
  screen_.ClearWindow();
  EXPECT_EQ(cells().At(23, 10), (Cell{' ', Attr(kWhite, kRed)}));
  EXPECT_EQ(cells().At(23, 11).ch, '.');
  // Clearing also brings the cursor home to the window's corner, row 22, column 3 of the screen.
  EXPECT_EQ(cells().cursor_row(), 22);
  EXPECT_EQ(cells().cursor_column(), 3);
}

TEST_F(ScreenTest, ReadLineEchoesAndEdits) {
  screen_.SetWindow({22, 2, 23, 78});
  screen_.Write("Enter => ");
  // Backspace takes out the "b", while Left changes neither the text nor the echo.
  backend_.Type("ab{Bksp}c{Left}{Enter}");
  EXPECT_EQ(screen_.ReadLine(128), "ac");
  EXPECT_EQ(cells().Text(22, 2, 13), "Enter => ac  ");
  EXPECT_EQ(screen_.CursorRow(), 2);  // Enter ends the line
  EXPECT_EQ(screen_.CursorColumn(), 1);

  // Esc throws away "xyz" and starts the line afresh, so the limit of 3 is counted again from "1".
  backend_.Type("xyz{Esc}12345{Enter}");
  EXPECT_EQ(screen_.ReadLine(3), "123");
  EXPECT_EQ(cells().Text(22, 2, 5), "123  ");  // Enter on the last row scrolled it up
  EXPECT_EQ(backend_.beeps(), 2);              // the 4 and the 5 did not fit
}

TEST_F(ScreenTest, BackspaceInReadLineStepsBackOverAWrap) {
  screen_.SetWindow({10, 1, 11, 4});
  // "abcd" fills the first row and the "e" goes to the second. The first backspace removes the
  // "e", and the next has to go back to row 10, column 4, to remove the "d".
  backend_.Type("abcde{Bksp}{Bksp}{Enter}");
  EXPECT_EQ(screen_.ReadLine(10), "abc");
  EXPECT_EQ(cells().Text(10, 1, 4), "abc ");
  EXPECT_EQ(cells().Text(11, 1, 1), " ");
}

TEST_F(ScreenTest, SavedStateAndRectangleComeBack) {
  screen_.WriteAt(2, 2, "under", Attr(kWhite, kBlue));
  SavedRect saved = screen_.SaveRect({1, 1, 3, 10});
  // Cells and state are saved apart: the rectangle brings back what was drawn, the state brings
  // back the window, attribute and cursor shape.
  Screen::State state = screen_.SaveState();
  screen_.DrawBox({1, 1, 3, 10}, Attr(kRed), Attr(kRed));
  screen_.SetWindow({5, 5, 6, 20});
  screen_.SetAttribute(Attr(kYellow));
  screen_.SetCursorShape(CursorShape::kHidden);

  screen_.RestoreRect(saved);
  screen_.RestoreState(state);
  EXPECT_EQ(cells().Text(2, 1, 7), " under ");
  EXPECT_EQ(cells().AttrAt(2, 2), 31);
  EXPECT_EQ(cells().At(1, 1), Cell{});
  EXPECT_EQ(screen_.window(), kFullScreen);
  EXPECT_EQ(screen_.attribute(), Attr(kLightGrey));
  EXPECT_EQ(screen_.cursor_shape(), CursorShape::kNormal);
}

TEST_F(ScreenTest, DisplayFollowsEachCallUnlessABatchHoldsIt) {
  screen_.WriteAt(1, 1, "A", Attr(kWhite));
  EXPECT_EQ(backend_.shown().Text(1, 1, 1), "A");
  {
    Screen::Batch batch(screen_);
    screen_.WriteAt(1, 1, "B", Attr(kWhite));
    screen_.DrawBox({2, 1, 4, 10}, Attr(kWhite), Attr(kWhite));
    // The model already has the "B" and the box, but the backend isn't shown them until the batch
    // ends with its block.
    EXPECT_EQ(backend_.shown().Text(1, 1, 1), "A");
  }
  EXPECT_EQ(backend_.shown().Text(1, 1, 1), "B");
  EXPECT_TRUE(backend_.shown().SameCells(screen_.model()));
}

TEST_F(ScreenTest, KeyReadsAndPausesRecordWhatTheScreenShowed) {
  backend_.Type("q");
  screen_.WriteAt(1, 1, "first", Attr(kWhite));
  screen_.Delay(500);
  screen_.WriteAt(1, 1, "second", Attr(kWhite));
  EXPECT_TRUE(screen_.ReadKey().IsLetter('Q'));
  EXPECT_THROW(screen_.ReadKey(), KeysEnded);

  // The pause, the read of "q", and the read that threw: the backend records a frame before it
  // looks for a key.
  ASSERT_EQ(backend_.frames().size(), 3u);
  EXPECT_EQ(backend_.frames()[0].reason, TestBackend::FrameReason::kDelay);
  EXPECT_EQ(backend_.frames()[0].model.RowText(1), "first");
  EXPECT_EQ(backend_.frames()[1].reason, TestBackend::FrameReason::kKeyRead);
  EXPECT_EQ(backend_.frames()[1].model.RowText(1), "second");
  EXPECT_EQ(backend_.total_delay_ms(), 500);
}

TEST(ScreenModelTest, PositionsOffTheScreenAreHarmless) {
  ScreenModel model;
  // Each position is one step past an edge. Had column 81 run on into the next row, the check of
  // all rows below would find the "x" there.
  model.Put(0, 1, {'x', 1});
  model.Put(26, 1, {'x', 1});
  model.Put(1, 81, {'x', 1});
  EXPECT_EQ(model.At(0, 0), Cell{});
  // Only columns 79 and 80 exist, so ten cells asked for give two.
  EXPECT_EQ(model.Text(25, 79, 10), "  ");
  for (int row = 1; row <= kRows; ++row) EXPECT_EQ(model.RowText(row), "");
}

}  // namespace
}  // namespace z3k::screen
