// The command-line face of the Ui: plain lines on standard output, answers from the
// keyboard (or, without a terminal, from the characters of standard input).
#pragma once

#include <string>

#include "codec/run_state.h"
#include "codec/ui.h"
#include "platform/console.h"

namespace z3k {

class CommandLineUi : public Ui {
 public:
  explicit CommandLineUi(const RunState& state) : state_(state) {}

  bool IsMenu() const override { return false; }
  void ShowMessage(MsgKind kind, std::string_view text) override;
  void ShowWarning(std::string_view text) override;
  void EndLine() override;
  void OpenProgress(ProgressKind kind) override;
  void CloseProgress() override {}
  bool AskOverwrite(std::string_view output_name) override;
  std::string AskSplitSize(std::uint64_t file_kilobytes) override;

 private:
  const RunState& state_;
};

// Prints the usage text, on standard output unless another stream is given.
void ShowUsage(platform::ConsoleStream& stream = platform::Console());

// The usage text, one line end after each line.
std::string UsageText();

}  // namespace z3k
