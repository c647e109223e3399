/*
 * Draws an error box that waits for a key and a progress box that gains one mark per tick, both in
 * the same screen area. Open must come before Tick, as it resets the mark position that Tick
 * carries on from.
 */
#include "codec/screen/message_area.h"

namespace z3k::screen {

void ShowErrorBox(Screen& screen, std::string_view text) {
  constexpr std::uint8_t kSteady = Attr(kLightRed);
  {
    Screen::Batch batch(screen);
    screen.DrawBox(kMessageArea, Attr(kRed), Attr(kLightGrey));
    screen.WriteAt(22, 3, text, kSteady | kBlink);
  }
  screen.Delay(3000);
  {
    Screen::Batch batch(screen);
    screen.WriteAt(22, 3, text, kSteady);
    screen.WriteAt(23, 52, " Press any key to continue ", Attr(kWhite));
  }
  // Keys typed during the three-second delay are dropped, so that they cannot dismiss the box
  // unread.
  screen.DiscardTypeAhead();
  screen.ReadKey();
  screen.ClearRect(kMessageArea, Attr(kLightGrey));
}

void ProgressBox::Open(Screen& screen, bool clear_inside) {
  Screen::Batch batch(screen);
  if (clear_inside) {
    screen.ClearRect({22, 2, 22, 79}, Attr(kLightGrey));
  }
  screen.DrawFrame(kMessageArea, Attr(kWhite));
  constexpr std::uint8_t kScale = Attr(kWhite);
  screen.WriteAt(21, 3, " 0% ", kScale);
  screen.WriteAt(21, 19, " 25% ", kScale);
  screen.WriteAt(21, 37, " 50% ", kScale);
  screen.WriteAt(21, 55, " 75% ", kScale);
  screen.WriteAt(21, 73, " 100% ", kScale);
  mark_row_ = 1;
  mark_column_ = 1;
  screen.SetWindow(kMarkWindow);
}

void ProgressBox::Tick(Screen& screen) {
  Screen::Batch batch(screen);
  // The window and cursor may have moved since the last tick, so both are set again.
  screen.SetWindow(kMarkWindow);
  screen.MoveTo(mark_row_, mark_column_);
  screen.SetAttribute(Attr(kYellow));
  screen.Write("\xB0");
  mark_row_ = screen.CursorRow();
  mark_column_ = screen.CursorColumn();
}

// Keys other than Y and N are ignored, so there is no default answer.
bool ReadYesNo(Screen& screen) {
  while (true) {
    Key key = screen.ReadKey();
    if (key.IsLetter('Y'))
      return true;
    if (key.IsLetter('N'))
      return false;
  }
}

}  // namespace z3k::screen
