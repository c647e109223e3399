// What the operations show and ask, in one interface with a form for each face of the
// program: plain lines on the command line, boxes and windows in the menu. The
// operations never print themselves, and none knows which face it runs under: each ends
// with a Result, and the Ui decides how that is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace z3k {

enum class MsgKind {
  kMsgNote,  // a line of information
  kMsgTick,  // one progress mark
};

// Encode and decode show a scale on the command line; split and combine show their
// progress only in the menu.
enum class ProgressKind { kBytes, kPieces };

// The warnings after which an operation goes on; each face words them its own way.
enum class Warning {
  kCountMissing,       // an encoded text's end line without its count
  kPieceCountMissing,  // a piece's end line without its sum
};

// How an operation, or the command line before it, ended. Only the Ui turns it into
// words on the screen and an exit code.
struct Result {
  enum class Kind {
    kDone,
    kDeclined,       // the user would not replace a file or gave no size: nothing to say
    kFailed,         // the operation failed with `error`
    kBadParameters,  // the command line's parameters were wrong, as `error` says
  };
  Kind kind = Kind::kDone;
  std::string error;
  // Lines that follow the error and say where the damage lies.
  std::vector<std::string> details;

  static Result Done() { return {}; }
  static Result Declined() { return {Kind::kDeclined, {}, {}}; }
  static Result Failed(std::string error) { return {Kind::kFailed, std::move(error), {}}; }
  static Result Failed(std::string error, std::vector<std::string> details) {
    return {Kind::kFailed, std::move(error), std::move(details)};
  }
  static Result BadParameters(std::string error) {
    return {Kind::kBadParameters, std::move(error), {}};
  }
  bool done() const { return kind == Kind::kDone; }
};

class Ui {
 public:
  virtual ~Ui() = default;

  virtual void ShowMessage(MsgKind kind, std::string_view text) = 0;

  // Shows how an operation ended and returns the run's exit code: 0 when it was done,
  // else 1.
  virtual int Report(const Result& result) = 0;

  // An error in the middle of an operation that need not end it. True when the error was
  // shown and the operation goes on to its end; false when the operation is to stop with
  // this error as its result.
  virtual bool GoOnAfterError(std::string_view error) = 0;

  // A warning after which the operation goes on.
  virtual void ShowWarning(Warning warning) = 0;

  // Tells what an operation repaired, found doubtful or warns of, and goes on: standard
  // error on the command line, the message area in the menu.
  virtual void ShowNotice(std::string_view notice) = 0;

  // Tells that the run waits for another run that writes the same output.
  virtual void ShowWaiting(std::string_view notice) = 0;

  // Ends the console line that progress marks or a warning left open (command line
  // only; the menu has no such line).
  virtual void EndLine() = 0;

  // Opens the progress display and hides the cursor; the cursor comes back when the
  // progress closes or, in the menu, once the operation's end has been reported.
  virtual void OpenProgress(ProgressKind kind) = 0;
  virtual void CloseProgress() = 0;

  // Asks whether the existing file `output_name` may be replaced; false also when no
  // answer can be had.
  virtual bool AskOverwrite(std::string_view output_name) = 0;

  // Asks for the split size in kilobytes; empty when the user gave none.
  virtual std::string AskSplitSize(std::uint64_t file_kilobytes) = 0;
};

// Keeps the progress display open for a scope, so that it is closed on every way out of
// an operation.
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
