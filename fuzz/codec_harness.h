// What the codec targets share: a Ui in either of the program's two faces, a run of one
// operation over files in the scratch directory, and the checks on what it left there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "z3k/run_state.h"
#include "z3k/ui.h"

namespace fuzz {

// The operations' Ui, quiet. On the command line an error in the middle of an operation
// ends it, in the menu the operation goes on after it; questions are answered yes.
class QuietUi : public z3k::Ui {
 public:
  explicit QuietUi(bool menu) : menu_(menu) {}
  void ShowMessage(z3k::MsgKind, std::string_view) override {}
  int Report(const z3k::Result& result) override {
    if (!result.error.empty())
      ++errors;
    return result.done() ? 0 : 1;
  }
  bool GoOnAfterError(std::string_view) override {
    if (menu_)
      ++errors;
    return menu_;
  }
  void ShowWarning(z3k::Warning) override {}
  void ShowNotice(std::string_view) override {}
  void ShowWaiting(std::string_view) override {}
  void EndLine() override {}
  void OpenProgress(z3k::ProgressKind) override {}
  void CloseProgress() override {}
  bool AskOverwrite(std::string_view) override { return true; }
  std::string AskSplitSize(std::uint64_t) override { return "1"; }

  int errors = 0;

 private:
  bool menu_;
};

// The outcome of one operation: its exit code and the output file's content, when it
// made one.
struct CodecOutcome {
  int result = 0;
  int errors = 0;
  std::optional<std::string> output;
};

using CodecOperation = std::function<z3k::Result(z3k::RunState&, z3k::Ui&)>;

// Runs the operation on `input_name` in the scratch "in" directory, writing to the
// scratch "out" directory, which it empties first. Checks that nothing was made
// anywhere but one plain file directly in "out", under the name the operation gave.
CodecOutcome RunCodec(const CodecOperation& operation, std::string_view input_name, bool menu);

std::filesystem::path CodecInputDir();

}  // namespace fuzz
