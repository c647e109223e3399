// What the codec targets share: a Ui in either of the program's two faces, a run of one
// operation over files in the scratch directory, and the checks on what it left there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "codec/run_state.h"
#include "codec/ui.h"

namespace fuzz {

// The operations' Ui, quiet. On the command line an error ends the run (RunEnded), in
// the menu the operation goes on after it; questions are answered yes.
class QuietUi : public z3k::Ui {
 public:
  explicit QuietUi(bool menu) : menu_(menu) {}
  bool IsMenu() const override { return menu_; }
  void ShowMessage(z3k::MsgKind kind, std::string_view) override {
    if (kind != z3k::MsgKind::kMsgError)
      return;
    ++errors;
    if (!menu_)
      throw z3k::RunEnded{1};
  }
  void ShowWarning(std::string_view) override {}
  void EndLine() override {}
  void OpenProgress(z3k::ProgressKind) override {}
  void CloseProgress() override {}
  bool AskOverwrite(std::string_view) override { return true; }
  std::string AskSplitSize(std::uint64_t) override { return "1"; }

  int errors = 0;

 private:
  bool menu_;
};

// The outcome of one operation: its result code (the RunEnded code on the command line)
// and the output file's content, when it made one.
struct CodecOutcome {
  int result = 0;
  int errors = 0;
  std::optional<std::string> output;
};

using CodecOperation = std::function<int(z3k::RunState&, z3k::Ui&)>;

// Runs the operation on `input_name` in the scratch "in" directory, writing to the
// scratch "out" directory, which it empties first. Checks that nothing was made
// anywhere but one plain file directly in "out", under the name the operation gave.
CodecOutcome RunCodec(const CodecOperation& operation, std::string_view input_name, bool menu);

std::filesystem::path CodecInputDir();

}  // namespace fuzz
