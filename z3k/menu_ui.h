// The menu's face of the Ui: notes in the status box, errors in the blinking box that
// waits for a key, progress marks in the box at the foot of the screen, and the
// questions asked in the message area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "z3k/screen/message_area.h"
#include "z3k/screen/screen.h"
#include "z3k/ui.h"

namespace z3k {

// Where notes go: row 15, inside the status box.
constexpr screen::Rect kNoteRow{15, 2, 15, 60};
constexpr int kNoteColumn = 3;

// Clears the note row in white on magenta and writes `text` on it, from column 3.
void ShowNote(screen::Screen& screen, std::string_view text);

class MenuUi : public Ui {
 public:
  explicit MenuUi(screen::Screen& screen) : screen_(screen) {}

  void ShowMessage(MsgKind kind, std::string_view text) override;
  int Report(const Result& result) override;
  bool GoOnAfterError(std::string_view error) override;
  void ShowWarning(Warning warning) override;
  void ShowNotice(std::string_view notice) override;
  void ShowWaiting(std::string_view notice) override { ShowNote(screen_, notice); }
  void EndLine() override {}
  void OpenProgress(ProgressKind kind) override;
  void CloseProgress() override;
  bool AskOverwrite(std::string_view output_name) override;
  std::string AskSplitSize(std::uint64_t file_kilobytes) override;

 private:
  screen::Screen& screen_;
  screen::ProgressBox progress_;
  // The cursor stays hidden after an operation until its outcome has been shown, so
  // that an error box finds the screen as the failed step left it.
  bool cursor_hidden_ = false;
};

}  // namespace z3k
