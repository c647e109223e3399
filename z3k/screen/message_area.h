// The menu's message area at the foot of the screen (rows 21 to 23): the error box that
// blinks and waits, the progress box with its scale and marks, and the yes-or-no
// answer that its questions wait for.
#pragma once

#include <string>
#include <string_view>

#include "z3k/screen/screen.h"

namespace z3k::screen {

constexpr Rect kMessageArea{21, 1, 23, 80};

// The room for a message inside the error box: columns 3 to 78 of row 22.
constexpr size_t kErrorTextWidth = 76;

// `text` as it fits `width` characters. A longer text gives up the start of the path it
// names (the part in double quotes, else the longest word with a "\" or "/"), down to
// whole trailing names where it can (Can't find "...\DIR\FILE.001"). Without such a
// path, or when shortening it is not enough, the text is cut at its end.
std::string FittedMessage(std::string_view text, size_t width);

// Frames rows 21 to 23 in red, writes `text` (fitted to the box) at column 3 of row 22
// blinking light red, waits 3 seconds, writes it again steady, writes " Press any key to continue "
// on the lower frame line from column 52, drops the keys typed ahead, waits for one key and clears
// the three rows. Throws KeysEnded.
void ShowErrorBox(Screen& screen, std::string_view text);

// The progress box: a white frame over the message area with the scale " 0% " to
// " 100% " on its top line, and marks (character 176, yellow) along row 22 from
// column 3 to 78.
class ProgressBox {
 public:
  static constexpr Rect kMarkWindow{22, 3, 22, 78};

  // Draws the box and starts the marks at the left; `clear_inside` blanks the inside
  // first. Leaves the mark window as the output window.
  void Open(Screen& screen, bool clear_inside);
  // Writes one mark where the last one left off (the mark window is set again first,
  // since a note may have moved it) and keeps the position after it.
  void Tick(Screen& screen);

 private:
  int mark_row_ = 1;  // inside the mark window
  int mark_column_ = 1;
};

// Waits for Y or N in either case; true for Y. Throws KeysEnded.
bool ReadYesNo(Screen& screen);

}  // namespace z3k::screen
