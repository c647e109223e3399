/*
 * Keeps a text screen in model_, with an output window, a current attribute and a cursor, and
 * hands it to the backend for display. Write and ReadLine work at the cursor, wrapping and
 * scrolling inside the window, while WriteAt, FillRect and the frame methods take screen
 * coordinates and ignore the window. Flush shows the model, and reading a key or waiting flushes
 * first so that the user sees what was drawn. Rows and columns count from 1, and model_ holds the
 * cursor in screen coordinates.
 */
#include "z3k/screen/screen.h"

#include <algorithm>

namespace z3k::screen {
namespace {

struct FrameChars {
  unsigned char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

constexpr FrameChars kSingleFrame{218, 191, 192, 217, 196, 179};
constexpr FrameChars kDoubleFrame{201, 187, 200, 188, 205, 186};

// Both corners belong to the rectangle, so a single cell passes and a reversed rectangle fails.
bool LiesOnScreen(const Rect& rect) {
  return rect.top >= 1 && rect.left >= 1 && rect.bottom <= kRows && rect.right <= kColumns &&
         rect.top <= rect.bottom && rect.left <= rect.right;
}

}  // namespace

// On 80 columns a text of 10 starts at column 35. A text wider than the screen starts at 1 instead
// of a column below it.
int CentredColumn(int length) {
  return std::max(1, (kColumns - length) / 2);
}

Screen::Screen(Backend& backend) : backend_(backend) {}

// A rectangle that does not fit is ignored, and the old window and cursor stay. Setting even the
// same window again sends the cursor to its top left.
void Screen::SetWindow(Rect rect) {
  if (!LiesOnScreen(rect))
    return;
  Batch batch(*this);
  window_ = rect;
  model_.SetCursor(rect.top, rect.left);
}

void Screen::MoveTo(int row, int column) {
  if (row < 1 || row > window_.Height() || column < 1 || column > window_.Width())
    return;
  Batch batch(*this);
  // Converts from window to screen coordinates: in a window that starts at row 22, column 3,
  // MoveTo(1, 5) puts the cursor at row 22, column 7.
  model_.SetCursor(window_.top + row - 1, window_.left + column - 1);
}

void Screen::ClearWindow() {
  Batch batch(*this);
  FillRect(window_, ' ', attribute_);
  model_.SetCursor(window_.top, window_.left);
}

void Screen::ScrollUp(int lines) {
  Batch batch(*this);
  // A negative count scrolls nothing, and one above the height blanks the whole window.
  lines = std::clamp(lines, 0, window_.Height());
  // Runs from the top down, so a row is copied upwards before it is itself overwritten. The cursor
  // stays where it is.
  for (int r = window_.top; r <= window_.bottom; ++r) {
    int from = r + lines;
    for (int c = window_.left; c <= window_.right; ++c) {
      model_.Put(r, c, from <= window_.bottom ? model_.At(from, c) : Cell{' ', attribute_});
    }
  }
}

// PutChar writes at the cursor without checking it first, so a cursor left outside, as
// RestoreState can do, is brought to the top left.
void Screen::EnsureCursorInWindow() {
  int row = model_.cursor_row();
  int column = model_.cursor_column();
  if (row < window_.top || row > window_.bottom || column < window_.left ||
      column > window_.right) {
    model_.SetCursor(window_.top, window_.left);
  }
}

// Keeps the column, so "\n" alone goes straight down; WriteLine sends "\r\n" to reach the left
// edge too.
void Screen::NewLine() {
  int row = model_.cursor_row() + 1;
  if (row > window_.bottom) {
    ScrollUp(1);
    row = window_.bottom;
  }
  model_.SetCursor(row, model_.cursor_column());
}

// Unlike '\b' in PutChar, this goes from the left edge back to the end of the row above, which
// ReadLine needs to erase input that has wrapped. At the top left it does nothing.
void Screen::StepBack() {
  int row = model_.cursor_row();
  int column = model_.cursor_column();
  if (column > window_.left) {
    model_.SetCursor(row, column - 1);
  } else if (row > window_.top) {
    model_.SetCursor(row - 1, window_.right);
  }
}

void Screen::PutChar(unsigned char ch) {
  switch (ch) {
    case '\r':
      model_.SetCursor(model_.cursor_row(), window_.left);
      return;
    case '\n':
      NewLine();
      return;
    case '\b':
      if (model_.cursor_column() > window_.left) {
        model_.SetCursor(model_.cursor_row(), model_.cursor_column() - 1);
      }
      return;
    case '\a':
      backend_.Beep();
      return;
    default:
      break;
  }
  model_.Put(model_.cursor_row(), model_.cursor_column(), {ch, attribute_});
  // The wrap comes at once and not with the next character, so filling the bottom right cell
  // scrolls the window.
  if (model_.cursor_column() < window_.right) {
    model_.SetCursor(model_.cursor_row(), model_.cursor_column() + 1);
  } else {
    model_.SetCursor(model_.cursor_row(), window_.left);
    NewLine();
  }
}

void Screen::Write(std::string_view text) {
  Batch batch(*this);
  EnsureCursorInWindow();
  for (char c : text) PutChar(static_cast<unsigned char>(c));
}

void Screen::WriteLine(std::string_view text) {
  Batch batch(*this);
  Write(text);
  Write("\r\n");
}

std::string Screen::ReadLine(size_t max_length) {
  std::string line;
  // Needs a non-empty line, as pop_back on an empty string is undefined; both callers test for
  // that.
  auto erase_last = [&] {
    line.pop_back();
    Batch batch(*this);
    StepBack();
    model_.Put(model_.cursor_row(), model_.cursor_column(), {' ', attribute_});
  };
  EnsureCursorInWindow();
  while (true) {
    Key key = ReadKey();
    switch (key.code) {
      case KeyCode::kEnter:
        WriteLine();
        return line;
      case KeyCode::kBackspace:
        if (!line.empty())
          erase_last();
        break;
      case KeyCode::kEscape:
        while (!line.empty()) erase_last();
        break;
      case KeyCode::kChar:
        // Control characters are dropped, so an echoed character takes exactly one cell and
        // erase_last can go back one cell per character.
        if (key.ch < 32)
          break;
        if (line.size() >= max_length) {
          Beep();
          break;
        }
        line.push_back(static_cast<char>(key.ch));
        Write(std::string_view(&line.back(), 1));
        break;
      default:
        break;
    }
  }
}

// Text past the right edge of the screen is dropped, not wrapped. Control characters are stored as
// cells here, and neither the cursor nor the current attribute is changed.
void Screen::WriteAt(int row, int column, std::string_view text, std::uint8_t attribute) {
  Batch batch(*this);
  for (char c : text) {
    if (column > kColumns)
      break;
    model_.Put(row, column++, {static_cast<unsigned char>(c), attribute});
  }
}

void Screen::WriteCentred(int row, std::string_view text, std::uint8_t attribute) {
  WriteAt(row, CentredColumn(static_cast<int>(text.size())), text, attribute);
}

void Screen::SetAttributes(int row, int column, int count, std::uint8_t attribute) {
  Batch batch(*this);
  for (int c = column; c < column + count && c <= kColumns; ++c) {
    model_.Put(row, c, {model_.At(row, c).ch, attribute});
  }
}

void Screen::FillRect(Rect rect, unsigned char ch, std::uint8_t attribute) {
  Batch batch(*this);
  for (int r = rect.top; r <= rect.bottom; ++r) {
    for (int c = rect.left; c <= rect.right; ++c) model_.Put(r, c, {ch, attribute});
  }
}

void Screen::DrawFrame(Rect rect, std::uint8_t attribute, std::string_view title,
                       FrameLines lines) {
  Batch batch(*this);
  const FrameChars& f = lines == FrameLines::kSingle ? kSingleFrame : kDoubleFrame;
  for (int c = rect.left + 1; c < rect.right; ++c) {
    model_.Put(rect.top, c, {f.horizontal, attribute});
    model_.Put(rect.bottom, c, {f.horizontal, attribute});
  }
  for (int r = rect.top + 1; r < rect.bottom; ++r) {
    model_.Put(r, rect.left, {f.vertical, attribute});
    model_.Put(r, rect.right, {f.vertical, attribute});
  }
  model_.Put(rect.top, rect.left, {f.top_left, attribute});
  model_.Put(rect.top, rect.right, {f.top_right, attribute});
  model_.Put(rect.bottom, rect.left, {f.bottom_left, attribute});
  model_.Put(rect.bottom, rect.right, {f.bottom_right, attribute});
  if (!title.empty() && rect.Width() > 2) {
    // Cut to leave both corners standing. In a frame 80 wide from column 1, a title of 10 starts
    // at 1 + 70 / 2 = 36.
    title = title.substr(0, static_cast<size_t>(rect.Width() - 2));
    int column = rect.left + (rect.Width() - static_cast<int>(title.size())) / 2;
    WriteAt(rect.top, column, title, attribute);
  }
}

void Screen::DrawBox(Rect rect, std::uint8_t frame_attribute, std::uint8_t inside_attribute,
                     std::string_view title, FrameLines lines) {
  Batch batch(*this);
  // A box of two rows or columns has no inside; the rectangle is then reversed and FillRect's
  // loops do not run.
  FillRect({rect.top + 1, rect.left + 1, rect.bottom - 1, rect.right - 1}, ' ', inside_attribute);
  DrawFrame(rect, frame_attribute, title, lines);
}

void Screen::RestoreRect(const SavedRect& saved) {
  Batch batch(*this);
  model_.Restore(saved);
}

void Screen::SetCursorShape(CursorShape shape) {
  Batch batch(*this);
  model_.SetCursorShape(shape);
}

Screen::State Screen::SaveState() const {
  return {window_, attribute_, model_.cursor_row(), model_.cursor_column(), model_.cursor_shape()};
}

// Sets window_ directly and then the saved cursor, which may lie outside that window. An unusable
// window is skipped, but the rest is still restored.
void Screen::RestoreState(const State& state) {
  Batch batch(*this);
  if (LiesOnScreen(state.window))
    window_ = state.window;
  attribute_ = state.attribute;
  model_.SetCursor(state.cursor_row, state.cursor_column);
  model_.SetCursorShape(state.cursor_shape);
}

Key Screen::ReadKey() {
  Flush();
  return backend_.ReadKey(model_);
}

bool Screen::KeyWaiting() {
  Flush();
  return backend_.KeyWaiting();
}

void Screen::DiscardTypeAhead() {
  backend_.DiscardTypeAhead();
}

void Screen::Delay(int milliseconds) {
  Flush();
  backend_.Delay(model_, milliseconds);
}

void Screen::Beep() {
  backend_.Beep();
}

void Screen::Flush() {
  backend_.Show(model_);
  // Cleared after Show, which is given the model with its marks of what has changed.
  model_.ClearDirty();
}

void Screen::Suspend() {
  Flush();
  backend_.Suspend(model_);
}

// The backend must be back before anything is shown. Marking all cells makes the flush cover the
// whole screen, whatever was displayed in the meantime.
void Screen::Resume() {
  backend_.Resume();
  model_.MarkAllDirty();
  Flush();
}

}  // namespace z3k::screen
