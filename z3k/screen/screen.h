// Drawing on the 80 x 25 screen: a text window with its own cursor, clearing and
// scrolling, direct writes at absolute positions, framed boxes, the cursor shape, and
// the keyboard and pauses of whatever backend shows the screen.
//
// Rows and columns are 1-based. Window positions (MoveTo, CursorRow, CursorColumn) are
// relative to the window's top-left corner; all other positions are absolute. Texts are
// code-page-437 bytes. Every drawing call reaches the display when it returns (a Batch
// holds that back until a group of calls is done).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "z3k/screen/backend.h"
#include "z3k/screen/keys.h"
#include "z3k/screen/screen_model.h"

namespace z3k::screen {

enum class FrameLines { kSingle, kDouble };

// The column at which a text of `length` characters starts when centred on a row:
// (80 - length) div 2, at least 1.
int CentredColumn(int length);

class Screen {
 public:
  explicit Screen(Backend& backend);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  const ScreenModel& model() const { return model_; }

  // The attribute that window output and clearing use (light grey on black at first).
  void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
  std::uint8_t attribute() const { return attribute_; }

  // The window for output. A rectangle that does not lie on the screen is ignored. The
  // cursor goes to the window's top-left corner.
  void SetWindow(Rect rect);
  void ResetWindow() { SetWindow(kFullScreen); }
  Rect window() const { return window_; }

  // Window-relative cursor; a position outside the window is ignored.
  void MoveTo(int row, int column);
  int CursorRow() const { return model_.cursor_row() - window_.top + 1; }
  int CursorColumn() const { return model_.cursor_column() - window_.left + 1; }

  // Clears the window in the current attribute and homes the cursor.
  void ClearWindow();
  // Moves the window's contents up, blanking the rows that come in at the bottom.
  void ScrollUp(int lines = 1);
  // Writes at the cursor in the current attribute, wrapping at the window's right edge
  // and scrolling at its bottom. CR returns to the left edge, LF goes one row down, BS
  // goes one column left, BEL beeps.
  void Write(std::string_view text);
  // Write, then CR LF.
  void WriteLine(std::string_view text = {});
  // Reads a line typed at the cursor, echoed in the current attribute, of at most
  // `max_length` characters: Backspace drops the last character, Esc drops them all,
  // Enter ends the line (and moves to the next row). Throws KeysEnded.
  std::string ReadLine(size_t max_length);

  // Direct writes: at an absolute position, in their own attribute, cut at the end of
  // the row, leaving the cursor where it is.
  void WriteAt(int row, int column, std::string_view text, std::uint8_t attribute);
  void WriteCentred(int row, std::string_view text, std::uint8_t attribute);
  // Gives `count` cells from (row, column) a new attribute and keeps their characters.
  void SetAttributes(int row, int column, int count, std::uint8_t attribute);
  void FillRect(Rect rect, unsigned char ch, std::uint8_t attribute);
  void ClearRect(Rect rect, std::uint8_t attribute) { FillRect(rect, ' ', attribute); }
  // The frame lines of a rectangle, with a title centred on its top line; the inside is
  // left as it is.
  void DrawFrame(Rect rect, std::uint8_t attribute, std::string_view title = {},
                 FrameLines lines = FrameLines::kDouble);
  // A frame with its inside cleared.
  void DrawBox(Rect rect, std::uint8_t frame_attribute, std::uint8_t inside_attribute,
               std::string_view title = {}, FrameLines lines = FrameLines::kDouble);
  SavedRect SaveRect(Rect rect) const { return model_.Save(rect); }
  void RestoreRect(const SavedRect& saved);

  void SetCursorShape(CursorShape shape);
  CursorShape cursor_shape() const { return model_.cursor_shape(); }

  // Window, attribute, cursor position and shape, to be put back after a dialog that
  // draws with its own.
  struct State {
    Rect window;
    std::uint8_t attribute;
    int cursor_row;
    int cursor_column;
    CursorShape cursor_shape;
  };
  State SaveState() const;
  void RestoreState(const State& state);

  // The keyboard. ReadKey shows the screen first; it throws KeysEnded.
  Key ReadKey();
  bool KeyWaiting();
  void DiscardTypeAhead();
  void Delay(int milliseconds);
  void Beep();

  // Shows what has been drawn now.
  void Flush();

  // Holds the display back until the last Batch alive ends, so that a screen drawn in
  // many calls appears at once.
  class Batch {
   public:
    explicit Batch(Screen& screen) : screen_(screen) { ++screen_.batch_depth_; }
    ~Batch() {
      if (--screen_.batch_depth_ == 0)
        screen_.Flush();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Screen& screen_;
  };

  // Hands the terminal over to a child program and takes it back (RunShell does both).
  // After Resume the whole screen is shown again.
  void Suspend();
  void Resume();

 private:
  void PutChar(unsigned char ch);
  void NewLine();
  void StepBack();
  void EnsureCursorInWindow();

  Backend& backend_;
  ScreenModel model_;
  Rect window_ = kFullScreen;
  std::uint8_t attribute_ = Attr(kLightGrey);
  int batch_depth_ = 0;
};

}  // namespace z3k::screen
