#include "z3k/command_line.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/dos_path.h"
#include "platform/file_names.h"
#include "z3k/command_line_ui.h"
#include "z3k/names.h"
#include "z3k/numbers.h"
#include "z3k/operations.h"

namespace z3k {
namespace {

constexpr size_t kSizeTextWidth = 8;

char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads the optional third and fourth parameters; returns the output directory named on
// the command line, if any.
std::string ReadOptions(const std::vector<std::string>& args, char letter, RunState& state) {
  std::string output;
  if (args.size() == 4) {
    state.output_path_given = true;
    output = args[3];
  }
  if (args.size() < 3)
    return output;
  const std::string& third = args[2];
  bool taken;
  if (letter == 'S') {
    WholeNumber size = ReadWholeNumber(third, std::numeric_limits<std::int32_t>::max());
    taken = size.ok && size.value != 0;
    if (taken) {
      state.size_given = true;
      state.size_text = third.substr(0, kSizeTextWidth);
    }
  } else {
    std::string answer = UpperCaseName(third);
    taken = answer == "Y" || answer == "N";
    if (taken) {
      state.replace_given = true;
      state.replace_answer = answer;
    }
  }
  // With three parameters, a third that is no valid option names the output directory: "E A.TXT Y"
  // answers the overwrite question, while "E A.TXT C:\OUT" and "S A.Z3K 0" set a directory.
  if (!taken && args.size() == 3) {
    state.output_path_given = true;
    output = third;
  }
  return output;
}

bool FileThere(const std::string& path) {
  PathParts parts = SplitPath(path);
  return platform::FileExists(FilePath(parts.dir, parts.name));
}

// The input files that parameter 2 names. A name without a "." is NAME.Z3K for D and S
// and NAME.001 for C, unless, for C, only NAME itself exists: a capture file that holds
// the pieces. For C, captures may be joined with "+" as DOS COPY joins files
// ("MON.CAP+TUE.CAP"), when no file has the whole name.
std::vector<std::string> InputPaths(const std::string& parameter, char letter) {
  if (letter == 'C' && parameter.find('+') != std::string::npos && !FileThere(parameter)) {
    std::vector<std::string> paths;
    size_t start = 0;
    while (start <= parameter.size()) {
      size_t plus = std::min(parameter.find('+', start), parameter.size());
      if (plus > start)
        paths.push_back(parameter.substr(start, plus - start));
      start = plus + 1;
    }
    if (!paths.empty())
      return paths;
  }
  std::string path = parameter;
  if (!HasDot(path)) {
    if (letter == 'C' && (FileThere(path + ".001") || !FileThere(path)))
      path += ".001";
    if (letter == 'D' || letter == 'S')
      path += ".Z3K";
  }
  return {path};
}

}  // namespace

Result RunCommandLine(const std::vector<std::string>& args, RunState& state, Ui& ui) {
  state.size_given = state.replace_given = state.output_path_given = false;
  state.replace_answer.assign(1, 'N');  // (assigning the literal trips a false GCC 12 warning)
  state.size_text.clear();
  state.more_inputs.clear();
  state.start_dir = platform::CurrentDosDir();
  if (args.size() < 2 || args.size() > 4)
    return Result::BadParameters("Invalid numbers of parameters");
  const std::string& first = args[0];
  const std::string invalid_first = "Invalid first parameter \"" + first + "\"";
  if (first.size() != 1)
    return Result::BadParameters(invalid_first);
  const char letter = UpperLetter(first[0]);
  const std::string named_output = ReadOptions(args, letter, state);

  std::vector<std::string> paths = InputPaths(args[1], letter);
  for (const std::string& path : paths) {
    // Checked as the operation will open it: a name in a Linux directory is found without
    // regard to case too.
    PathParts parts = SplitPath(path);
    if (!platform::FileExists(FilePath(parts.dir, parts.name)))
      return Result::BadParameters("\"" + path + "\" not found");
    if (&path == &paths.front()) {
      state.input_dir = parts.dir;
      state.input_name = parts.name;
    } else {
      state.more_inputs.push_back(std::move(parts));
    }
  }

  const std::string dir = state.output_path_given ? named_output : state.start_dir;
  if (!platform::ChangeDir(dir))
    return Result::BadParameters("Invalid Output file \"" + dir + "\" not found");
  platform::ChangeDirOrThrow(state.start_dir);
  state.output_dir = WithDirSeparator(IsLinuxPath(dir) ? dir : UpperCaseName(dir));

  switch (letter) {
    case 'C':
      return CombinePieces(state, ui);
    case 'D':
      return DecodeFile(state, ui);
    case 'E':
      return EncodeFile(state, ui);
    case 'S':
      return SplitFile(state, ui);
    default:
      return Result::BadParameters(invalid_first);
  }
}

int Run(const std::vector<std::string>& args) {
  RunState state;
  CommandLineUi ui;
  return ui.Report(RunCommandLine(args, state, ui));
}

}  // namespace z3k
