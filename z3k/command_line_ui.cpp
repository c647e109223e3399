/*
 * Shows the operations' messages, warnings, progress and questions as plain console text, and
 * turns a final result into an exit code. Normal output and prompts go to the console stream,
 * while failures and notices go to the error console. OpenProgress decides whether marks are
 * shown, and ShowMessage obeys that choice until CloseProgress clears it. The usage table feeds
 * both the printed help and the help returned as one string.
 */
#include "z3k/command_line_ui.h"

#include <array>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/station_lock.h"

namespace z3k {
namespace {

constexpr std::string_view kScaleLine =
    "0% -------------- 25% ------------- 50% ------------- 75% ------------- 100% ";
constexpr std::string_view kProgressMark = "\xB0";  // the light shade of code page 437
constexpr size_t kSizeAnswerWidth = 12;

// The array size must follow the number of lines: one line too many does not compile, and one too
// few leaves an empty entry that prints as a blank line.
constexpr std::array<std::string_view, 15> kUsage = {
    "",
    "Z3K version 1.2",
    "Uses:",
    "   Menu driven     Z3K",
    "",
    "or Encode          Z3K E InputFileName [Replace Y/N] [OutputFilePath]",
    "or Decode          Z3K D InputFileName [Replace Y/N] [OutputFilePath]",
    "or Split           Z3K S InputFileName [K-Size]      [OutputFilePath]",
    "or Combine         Z3K C InputFileName [Replace Y/N] [OutputFilePath]",
    "",
    "where InputFileName is the name of file to be processed",
    "                     (may include drive and/or path name), and",
    "      OutPutFilePath is , ** OPTIONAL **, the drive and/or path name for",
    "                     output file(s) -- DO NOT INCLUDE FILE NAME or '\\' at end.",
    "                     If omitted, current path will be used.",
};

}  // namespace

void ShowUsage(platform::ConsoleStream& stream) {
  for (std::string_view line : kUsage) stream.Line(line);
}

std::string UsageText() {
  std::string text;
  for (std::string_view line : kUsage) text.append(line).append("\n");
  return text;
}

void CommandLineUi::ShowMessage(MsgKind kind, std::string_view text) {
  platform::ConsoleStream& console = platform::Console();
  switch (kind) {
    case MsgKind::kMsgNote:
      console.Line(text);
      break;
    case MsgKind::kMsgTick:
      // Without an open byte scale the mark is dropped, so callers may send ticks whatever the
      // kind of progress.
      if (ticks_shown_)
        console.Write(kProgressMark);
      break;
  }
}

// The result is the exit code: 0 when done, 1 otherwise. A declined run returns 1 without printing
// anything.
int CommandLineUi::Report(const Result& result) {
  switch (result.kind) {
    case Result::Kind::kDone:
      return 0;
    case Result::Kind::kDeclined:
      return 1;
    case Result::Kind::kFailed:
    case Result::Kind::kBadParameters:
      break;
  }
  // A failure, and the usage that explains wrong parameters, are for standard error.
  platform::ErrorConsole().Line("Z3K : " + result.error);
  for (const std::string& detail : result.details) platform::ErrorConsole().Line(detail);
  if (result.kind == Result::Kind::kBadParameters)
    ShowUsage(platform::ErrorConsole());
  return 1;
}

void CommandLineUi::ShowWarning(Warning warning) {
  switch (warning) {
    case Warning::kCountMissing:
      // No line end is written here; in decoding, the EndLine call that comes before "Decode
      // finished" closes this line.
      platform::Console().Write("WARNING - Character Count Missing");
      break;
    case Warning::kPieceCountMissing:
      platform::Console().Write(
          "WARNING - Character Count Missing - Will continue without file check");
      break;
  }
}

void CommandLineUi::ShowNotice(std::string_view notice) {
  platform::ErrorConsole().Line(notice);
}

void CommandLineUi::ShowWaiting(std::string_view notice) {
  platform::TellOnStandardError(notice);
}

void CommandLineUi::EndLine() {
  platform::Console().Line();
}

void CommandLineUi::OpenProgress(ProgressKind kind) {
  // Set afresh at each opening, so a kind without a scale also switches the marks off.
  ticks_shown_ = kind == ProgressKind::kBytes;
  if (ticks_shown_)
    platform::Console().Line(kScaleLine);
}

bool CommandLineUi::AskOverwrite(std::string_view output_name) {
  platform::Console().Write(" File Exists --- Overwrite file " + std::string(output_name) +
                            "   (Y or N) ? ");
  bool answer = false;
  // Other keys are ignored and asked past. When ReadKey has no more to give, the loop ends with
  // the answer still false, so the file is not overwritten.
  while (auto key = platform::ReadKey()) {
    if (*key == 'y' || *key == 'Y' || *key == 'n' || *key == 'N') {
      answer = *key == 'y' || *key == 'Y';
      break;
    }
  }
  platform::Console().Line();
  return answer;
}

std::string CommandLineUi::AskSplitSize(std::uint64_t file_kilobytes) {
  platform::Console().Write("File size is " + std::to_string(file_kilobytes) +
                            " K-Bytes, enter split size in K : ");
  // Input that has ended gives an empty answer. The text is returned as typed, with no check that
  // it is a number.
  std::string answer = platform::ReadTypedLine(kSizeAnswerWidth).value_or("");
  // A terminal echoes the typed line and its line end; from a script the line is ended
  // here, so that what follows starts on a line of its own.
  if (!platform::InputIsTerminal())
    platform::Console().Line();
  return answer;
}

}  // namespace z3k
