// The command-line face of the Ui: plain lines on standard output, answers from the
// keyboard (or, without a terminal, from the characters of standard input).
#pragma once

#include <string>

#include "platform/console.h"
#include "z3k/ui.h"

namespace z3k {

class CommandLineUi : public Ui {
 public:
  void ShowMessage(MsgKind kind, std::string_view text) override;
  int Report(const Result& result) override;
  bool GoOnAfterError(std::string_view) override { return false; }
  void ShowWarning(Warning warning) override;
  void ShowNotice(std::string_view notice) override;
  void ShowWaiting(std::string_view notice) override;
  void EndLine() override;
  void OpenProgress(ProgressKind kind) override;
  void CloseProgress() override { ticks_shown_ = false; }
  bool AskOverwrite(std::string_view output_name) override;
  std::string AskSplitSize(std::uint64_t file_kilobytes) override;

 private:
  // Progress marks belong to the scale of encode and decode.
  bool ticks_shown_ = false;
};

// Prints the usage text, on standard output unless another stream is given.
void ShowUsage(platform::ConsoleStream& stream = platform::Console());

// The usage text, one line end after each line.
std::string UsageText();

}  // namespace z3k
