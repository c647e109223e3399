/*
 * Shows an operation's notes, errors, progress and questions on the full-screen menu. The
 * questions and the progress box share the message area, so each step draws over what the one
 * before left there. OpenProgress hides the cursor and Report brings it back after the last error
 * box, so Report belongs at the end of an operation. Notes go to a row of their own and are cut to
 * fit. A question is drawn inside a Batch whose scope ends before the answer is read.
 */
#include "z3k/menu_ui.h"

#include <algorithm>

namespace z3k {
namespace {

using screen::Attr;
using screen::kBlink;

constexpr std::uint8_t kNoteAttr = Attr(screen::kWhite, screen::kMagenta);
constexpr std::uint8_t kQuestionFrame = Attr(screen::kLightGrey);
constexpr std::uint8_t kQuestionText = Attr(screen::kWhite);
constexpr std::uint8_t kAnswerHint = Attr(screen::kLightRed) | kBlink;
constexpr std::uint8_t kBlack = Attr(screen::kLightGrey);
constexpr int kQuestionRow = 22;
constexpr int kQuestionColumn = 3;
constexpr size_t kSizeAnswerWidth = 12;

// Puts the cursor just after `length` characters written from `column` of `row`; it
// stays at the row's start when that falls outside `window`.
void CursorAfter(screen::Screen& screen, screen::Rect window, int column, size_t length) {
  // MoveTo counts from the window's left edge, starting at 1: ten characters from column 3 in a
  // window that starts at column 2 give 3 - 2 + 1 + 10 = 12, which is screen column 13.
  screen.SetWindow(window);
  screen.MoveTo(1, column - window.left + 1 + static_cast<int>(length));
}

}  // namespace

void ShowNote(screen::Screen& screen, std::string_view text) {
  screen::Screen::Batch batch(screen);
  screen.ClearRect(kNoteRow, kNoteAttr);
  // Written straight into the row and cut at its end: in a window one row high, the
  // character in the last column would scroll the whole note away.
  const size_t room = static_cast<size_t>(kNoteRow.right - kNoteColumn + 1);
  std::string_view shown = text.substr(0, std::min(text.size(), room));
  screen.WriteAt(kNoteRow.top, kNoteColumn, shown, kNoteAttr);
  screen.SetAttribute(kNoteAttr);
  // A note that fills all 58 columns asks for position 60 in a window 59 wide, the case in which
  // the cursor stays at the row's start.
  CursorAfter(screen, kNoteRow, kNoteColumn, shown.size());
}

void MenuUi::ShowMessage(MsgKind kind, std::string_view text) {
  switch (kind) {
    case MsgKind::kMsgNote:
      ShowNote(screen_, text);
      break;
    case MsgKind::kMsgTick:
      progress_.Tick(screen_);
      break;
  }
}

int MenuUi::Report(const Result& result) {
  if (!result.error.empty())
    screen::ShowErrorBox(screen_, result.error);
  for (const std::string& detail : result.details) screen::ShowErrorBox(screen_, detail);
  // The cursor comes back only after the error and every detail have been shown; the flag makes a
  // report without progress before it leave the shape alone.
  if (cursor_hidden_) {
    screen_.SetCursorShape(screen::CursorShape::kNormal);
    cursor_hidden_ = false;
  }
  return result.done() ? 0 : 1;
}

void MenuUi::ShowNotice(std::string_view notice) {
  screen::ShowErrorBox(screen_, notice);
}

// The user is given no choice here: once the box has been shown, the operation goes on.
bool MenuUi::GoOnAfterError(std::string_view error) {
  screen::ShowErrorBox(screen_, error);
  return true;
}

void MenuUi::ShowWarning(Warning warning) {
  switch (warning) {
    case Warning::kCountMissing:
      screen::ShowErrorBox(screen_, "WARNING Character Count Missing");
      break;
    case Warning::kPieceCountMissing:
      screen::ShowErrorBox(screen_,
                           "WARNING - Character Count Missing - Will continue without file check");
      break;
  }
}

void MenuUi::OpenProgress(ProgressKind) {
  // The inside is cleared for every operation: split leaves its size question there,
  // and for the others it is blank already.
  progress_.Open(screen_, true);
  screen_.SetCursorShape(screen::CursorShape::kHidden);
  cursor_hidden_ = true;
}

// The box is left standing, and the cursor stays hidden until Report.
void MenuUi::CloseProgress() {}

bool MenuUi::AskOverwrite(std::string_view output_name) {
  const std::string question = " File Exists --- Overwrite file " + std::string(output_name);
  {
    screen::Screen::Batch batch(screen_);
    screen_.DrawBox(screen::kMessageArea, kQuestionFrame, kBlack);
    screen_.WriteAt(kQuestionRow, kQuestionColumn, question, kQuestionText);
    constexpr std::string_view kHint = "  (Y or N) ? ";
    const int hint_column = kQuestionColumn + static_cast<int>(question.size());
    screen_.WriteAt(kQuestionRow, hint_column, kHint, kAnswerHint);
    CursorAfter(screen_, {kQuestionRow, 2, kQuestionRow, 79}, hint_column, kHint.size());
    screen_.SetCursorShape(screen::CursorShape::kNormal);
  }
  if (!screen::ReadYesNo(screen_))
    return false;
  // Only a yes clears the area; after a no the question is left on the screen.
  screen_.ClearRect(screen::kMessageArea, kBlack);
  return true;
}

std::string MenuUi::AskSplitSize(std::uint64_t file_kilobytes) {
  {
    screen::Screen::Batch batch(screen_);
    screen_.DrawBox(screen::kMessageArea, kQuestionFrame, kBlack);
    screen_.SetWindow({kQuestionRow, kQuestionColumn, kQuestionRow, 78});
    screen_.SetAttribute(kQuestionText);
    screen_.SetCursorShape(screen::CursorShape::kNormal);
    screen_.Write("File size is " + std::to_string(file_kilobytes) +
                  " K-Bytes, enter split size in K : ");
  }
  // The answer is handed back as text; turning it into a number is left to the caller.
  return screen_.ReadLine(kSizeAnswerWidth);
}

}  // namespace z3k
