/*
 * Keeps the grid as one row-major array and records which rows changed. Restore writes through
 * Put, and Text and Save read through At, so they share the same bounds checks and change marks.
 */
#include "z3k/screen/screen_model.h"

#include <algorithm>

namespace z3k::screen {
namespace {

const Cell kOffScreen{};

}  // namespace

const Cell& ScreenModel::At(int row, int column) const {
  if (!OnScreen(row, column))
    return kOffScreen;
  return cells_[(row - 1) * kColumns + (column - 1)];
}

void ScreenModel::Put(int row, int column, Cell cell) {
  if (!OnScreen(row, column))
    return;
  Cell& target = cells_[(row - 1) * kColumns + (column - 1)];
  // An equal cell leaves its row unmarked, so drawing the same content again causes no repaint.
  if (target == cell)
    return;
  target = cell;
  dirty_[row - 1] = true;
}

std::string ScreenModel::Text(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    text.push_back(static_cast<char>(At(row, c).ch));
  }
  return text;
}

std::string ScreenModel::RowText(int row) const {
  std::string text = Text(row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, erasing everything.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

SavedRect ScreenModel::Save(Rect rect) const {
  SavedRect saved{rect, {}};
  for (int r = rect.top; r <= rect.bottom; ++r) {
    // Off-screen positions are stored as blanks, keeping the list in step with Restore's walk.
    for (int c = rect.left; c <= rect.right; ++c) saved.cells.push_back(At(r, c));
  }
  return saved;
}

void ScreenModel::Restore(const SavedRect& saved) {
  size_t i = 0;
  for (int r = saved.rect.top; r <= saved.rect.bottom; ++r) {
    for (int c = saved.rect.left; c <= saved.rect.right && i < saved.cells.size(); ++c) {
      Put(r, c, saved.cells[i++]);
    }
  }
}

void ScreenModel::SetCursor(int row, int column) {
  cursor_row_ = std::clamp(row, 1, kRows);
  cursor_column_ = std::clamp(column, 1, kColumns);
}

}  // namespace z3k::screen
