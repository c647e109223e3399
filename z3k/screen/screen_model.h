// The DOS text screen as data: 25 rows of 80 cells, each a code-page-437 character and
// an attribute byte (background * 16 + foreground, + 128 for blinking), with the cursor.
// Everything the menu draws lands here first; a backend only shows it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace z3k::screen {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// The text-mode colour numbers.
enum Colour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// Added to an attribute (or a foreground colour) to make the character blink.
constexpr std::uint8_t kBlink = 128;

// The attribute byte of a foreground (0-15) on a background (0-7).
constexpr std::uint8_t Attr(int foreground, int background = kBlack) {
  return static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15));
}
constexpr int ForegroundOf(std::uint8_t attribute) {
  return attribute & 15;
}
constexpr int BackgroundOf(std::uint8_t attribute) {
  return (attribute >> 4) & 7;
}
constexpr bool BlinksIn(std::uint8_t attribute) {
  return (attribute & kBlink) != 0;
}

struct Cell {
  unsigned char ch = ' ';
  std::uint8_t attr = Attr(kLightGrey);
  bool operator==(const Cell&) const = default;
};

// A rectangle of the screen, 1-based and inclusive, as the menu's layout gives them
// ("rows 21 to 23, columns 1 to 80" is {21, 1, 23, 80}).
struct Rect {
  int top = 1;
  int left = 1;
  int bottom = kRows;
  int right = kColumns;

  int Height() const { return bottom - top + 1; }
  int Width() const { return right - left + 1; }
  bool operator==(const Rect&) const = default;
};

constexpr Rect kFullScreen{1, 1, kRows, kColumns};

enum class CursorShape { kHidden, kNormal, kBlock };

// The cells of a rectangle, kept to be put back later (a pick list restores what it
// covered).
struct SavedRect {
  Rect rect;
  std::vector<Cell> cells;
};

class ScreenModel {
 public:
  // Rows and columns are 1-based. Positions off the screen read as a blank cell and
  // ignore writes, so a misplaced write can never corrupt memory.
  const Cell& At(int row, int column) const;
  void Put(int row, int column, Cell cell);

  // The characters of `length` cells from (row, column), cut at the row's end.
  std::string Text(int row, int column = 1, int length = kColumns) const;
  // A whole row without its trailing blanks.
  std::string RowText(int row) const;
  std::uint8_t AttrAt(int row, int column) const { return At(row, column).attr; }

  SavedRect Save(Rect rect) const;
  void Restore(const SavedRect& saved);

  // The cursor, in absolute screen positions.
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  void SetCursor(int row, int column);
  CursorShape cursor_shape() const { return cursor_shape_; }
  void SetCursorShape(CursorShape shape) { cursor_shape_ = shape; }

  // Rows changed since a backend last showed them.
  bool RowDirty(int row) const { return row >= 1 && row <= kRows && dirty_[row - 1]; }
  void MarkAllDirty() { dirty_.set(); }
  void ClearDirty() { dirty_.reset(); }

  bool SameCells(const ScreenModel& other) const { return cells_ == other.cells_; }

 private:
  static bool OnScreen(int row, int column) {
    return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
  }

  std::array<Cell, kRows * kColumns> cells_{};
  std::bitset<kRows> dirty_ = std::bitset<kRows>().set();
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  CursorShape cursor_shape_ = CursorShape::kNormal;
};

}  // namespace z3k::screen
