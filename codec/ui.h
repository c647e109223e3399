// What the operations show and ask, in one interface with a form for each face of the
// program: plain lines on the command line, boxes and windows in the menu. The
// operations never print themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace z3k {

enum class MsgKind {
  kMsgError,  // an error; on the command line it ends the run with exit code 1
  kMsgNote,   // a line of information
  kMsgTick,   // one progress mark
};

// Encode and decode show a scale on the command line; split and combine show their
// progress only in the menu.
enum class ProgressKind { kBytes, kPieces };

class Ui {
 public:
  virtual ~Ui() = default;

  virtual bool IsMenu() const = 0;

  // The one reporting routine. For kMsgError on the command line it does not return (it
  // throws RunEnded); in the menu it returns once the user has pressed a key.
  virtual void ShowMessage(MsgKind kind, std::string_view text) = 0;

  // A warning after which the operation goes on: on the command line the text, left
  // open on its line; in the menu the error box, which waits for a key.
  virtual void ShowWarning(std::string_view text) = 0;

  // Ends the console line that progress marks or a warning left open (command line
  // only; the menu has no such line).
  virtual void EndLine() = 0;

  // Opens the progress display and hides the cursor; CloseProgress shows it again.
  virtual void OpenProgress(ProgressKind kind) = 0;
  virtual void CloseProgress() = 0;

  // Asks whether the existing file `output_name` may be replaced; false also when no
  // answer can be had.
  virtual bool AskOverwrite(std::string_view output_name) = 0;

  // Asks for the split size in kilobytes; empty when the user gave none.
  virtual std::string AskSplitSize(std::uint64_t file_kilobytes) = 0;
};

// How the command-line form of kMsgError ends the run: caught by the program's entry,
// which exits with `exit_code`.
struct RunEnded {
  int exit_code;
};

// Keeps the progress display open for a scope, so that the cursor comes back on every
// way out of an operation.
class ProgressScope {
 public:
  ProgressScope(Ui& ui, ProgressKind kind) : ui_(ui) { ui_.OpenProgress(kind); }
  ~ProgressScope() { ui_.CloseProgress(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  Ui& ui_;
};

// Counts progress steps and shows a mark each time the counter reaches `step`, as the
// operations' per-byte, per-character or per-line counters do; a step of 0 shows a mark
// for every unit.
class ProgressCounter {
 public:
  ProgressCounter(Ui& ui, std::uint64_t step) : ui_(ui), step_(step) {}
  // Adds `units` one at a time (in bulk).
  void Add(std::uint64_t units);
  // Adds `units` at once, showing at most one mark (split and combine count lines so).
  void AddOnce(std::uint64_t units);

 private:
  Ui& ui_;
  std::uint64_t step_;
  std::uint64_t counter_ = 0;
};

}  // namespace z3k
