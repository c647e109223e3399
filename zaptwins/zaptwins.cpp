#include "zaptwins/zaptwins.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/file_writer.h"
#include "platform/keyboard.h"
#include "platform/replacement_file.h"
#include "platform/run_time_error.h"
#include "platform/station_lock.h"
#include "platform/text_reader.h"

namespace zaptwins {
namespace {

constexpr std::string_view kBanner = "ZAPTWINS - drops repeated lines from a sorted text file";
constexpr std::string_view kRuleLine = "**********************************************";
constexpr std::string_view kHelpText[] = {
    "This program needs as its input a file that has been sorted in any order.  The",
    "only requirement is that any possible duplicate lines be one after another in",
    "the file.  This program will then create a temporary file called DUPES.DU# and",
    "just before terminating it will rename this temporary file to the same name",
    "as the original file.",
};

void ShowHelp() {
  platform::ConsoleStream& out = platform::Console();
  out.Line(kBanner);
  out.Line(kRuleLine);
  for (std::string_view line : kHelpText) out.Line(line);
}

// The input name: the one parameter, or a line typed at the prompt. The name is kept
// whole: a Linux name longer than a DOS name must not be cut into the name of another
// file.
std::string InputName(const std::vector<std::string>& args) {
  if (args.size() == 1)
    return args[0];
  platform::Console().Line("Input file?");
  std::optional<std::string> typed = platform::ReadTypedLine(4096);
  return typed.value_or("");
}

// The console line "Match found...." for each dropped line. A file of many twins gives as
// many lines: they go out in pieces larger than the console's buffer, which it writes as
// they stand instead of copying them in; the text is plain ASCII, the same in any locale.
class MatchLines {
 public:
  MatchLines() {
    for (size_t i = 0; i < kPiece; ++i) piece_.append(kMatchLine).push_back('\n');
  }
  void Add() {
    if (++waiting_ == kPiece)
      Show();
  }
  void Show() {
    platform::Console().WriteBytes(
        std::string_view(piece_).substr(0, waiting_ * (kMatchLine.size() + 1)));
    waiting_ = 0;
  }

 private:
  static constexpr std::string_view kMatchLine = "Match found....";
  static constexpr size_t kPiece = 4096;
  std::string piece_;
  size_t waiting_ = 0;
};

// Copies the lines that stay into the temporary and reports each dropped one. Lines are
// read whole and a Ctrl-Z inside the text is kept where it stands: the file is rewritten,
// so a cut line or a text stopped at a stray Ctrl-Z would lose what follows, while a
// Ctrl-Z kept in its place leaves every reader of the file seeing what it saw before.
// A line is looked at where it lies in the reader's buffer; only a line that differs from
// the one before is copied, as the next line is compared with it after the buffer may
// have been refilled.
std::int64_t DropTwins(platform::TextReader& input, platform::FileWriter& kept) {
  MatchLines matches;
  std::string previous(kStartingLine);
  std::string scratch;
  std::int64_t dropped = 0;
  do {
    const std::string_view line = input.ReadLineView(scratch, platform::kWholeLine);
    if (TwinTest(previous, line)) {
      matches.Add();
      ++dropped;
    } else {
      kept.WriteLine(line);
      previous.assign(line);
    }
  } while (!input.AtEnd());
  matches.Show();
  return dropped;
}

}  // namespace

bool TwinTest(std::string_view previous, std::string_view current) {
  return !current.empty() && previous == current;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "?") {
    ShowHelp();
    return 0;
  }
  std::string name = InputName(args);
  if (name.empty())
    throw platform::RunTimeError{platform::kFileNotFound, "open (no input name)"};

  // The temporary is made anew over a leftover of its name: as the input, it would be
  // gone before it was read.
  if (platform::SameFile(name, kTemporaryName)) {
    platform::ErrorConsole().Line(std::string(kTemporaryName) +
                                  " is this program's temporary file; it cannot be the input.");
    return platform::kAccessDenied;
  }
  // The run changes two directories: the input's, where the kept lines take its place,
  // and the current one, where every run writes the same temporary. Both stay locked from
  // before the input is read until it is replaced.
  const std::vector<platform::StationLock> locks =
      platform::TakeStationLocks({name, std::string(kTemporaryName)});
  platform::TextReader input = platform::TextReader::OpenOrThrow(name);
  input.KeepCtrlZInside();
  platform::NamedTemporary kept(kTemporaryName);
  platform::Console().Line(kBanner);
  platform::Console().Line(kRuleLine);
  std::int64_t dropped = DropTwins(input, kept.writer());
  input.Close();

  // The kept lines take the input's place in one step, so that at every moment the input
  // name holds either the old lines or the new ones.
  kept.MoveOver(name);
  platform::Console().Line(std::to_string(dropped) + " Match(es) found and deleted in " + name +
                           ".");
  return 0;
}

}  // namespace zaptwins
