#include "zaptwins/zaptwins.h"

#include <cstdint>
#include <optional>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/run_time_error.h"
#include "platform/station_lock.h"
#include "platform/text_file.h"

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
  if (args.size() == 1) return args[0];
  platform::Console().Line("Input file?");
  std::optional<std::string> typed = platform::ReadTypedLine(4096);
  return typed.value_or("");
}

// Copies the lines that stay into the temporary and reports each dropped one.
std::int64_t DropTwins(platform::TextReader& input, platform::FileWriter& kept) {
  platform::ConsoleStream& out = platform::Console();
  std::string previous(kStartingLine);
  std::string line;
  std::int64_t dropped = 0;
  do {
    input.ReadLine(line);
    if (TwinTest(previous, line)) {
      out.Line("Match found....");
      ++dropped;
    } else {
      kept.WriteLine(line);
    }
    previous.swap(line);
  } while (!input.AtEnd());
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
  if (name.empty()) throw platform::RunTimeError{platform::kFileNotFound, "open (no input name)"};

  // Every run in this directory writes the same temporary: one run at a time, whatever
  // its input.
  const platform::StationLock lock = platform::TakeStationLock(kTemporaryName);
  platform::TextReader input = platform::TextReader::OpenOrThrow(name);
  platform::FileWriter kept = platform::FileWriter::CreateOrThrow(kTemporaryName);
  platform::Console().Line(kBanner);
  platform::Console().Line(kRuleLine);
  std::int64_t dropped = DropTwins(input, kept);
  input.Close();
  kept.Sync();
  kept.Close();

  // The kept lines take the input's place in one step, so that at every moment the input
  // name holds either the old lines or the new ones.
  platform::MoveOver(kTemporaryName, name);
  platform::Console().Line(std::to_string(dropped) + " Match(es) found and deleted in " + name + ".");
  return 0;
}

}  // namespace zaptwins
