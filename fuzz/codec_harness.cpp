/*
 * Runs one codec operation on a file in the scratch "in" directory and checks the traces it leaves
 * on disk. RunCodec lists the directories by name, empties "out", lets the operation fill in a
 * RunState through a QuietUi, and then compares the listings. A broken check ends the process
 * through Fail, so a returned CodecOutcome has passed them all.
 */
#include "fuzz/codec_harness.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/run_time_error.h"

namespace fuzz {
namespace fs = std::filesystem;

namespace {

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

const fs::path& OutputDir() {
  static const fs::path dir = ScratchSubdir("out");
  return dir;
}

}  // namespace

fs::path CodecInputDir() {
  static const fs::path dir = ScratchSubdir("in");
  return dir;
}

CodecOutcome RunCodec(const CodecOperation& operation, std::string_view input_name, bool menu) {
  // Both subdirectories are made on first use, so they must be asked for before the scratch
  // listing below. Otherwise making them would count as a change.
  const fs::path& out = OutputDir();
  const std::vector<std::string> inputs_before = DirectoryNames(CodecInputDir());
  const std::vector<std::string> scratch_before = DirectoryNames(ScratchDir());
  EmptyDirectory(out);

  z3k::RunState state;
  state.input_dir = CodecInputDir().string() + "/";
  state.input_name = std::string(input_name);
  state.output_dir = out.string() + "/";
  QuietUi ui(menu);
  CodecOutcome outcome;
  try {
    // With the menu, errors also counts those the operation went on after, so a result of 0 can
    // come with errors above 0.
    outcome.result = ui.Report(operation(state, ui));
  } catch (const platform::RunTimeError& error) {
    Fail("run-time error " + std::to_string(error.number) + " at " + error.place);
  }
  outcome.errors = ui.errors;
  Check(outcome.result == 0 || outcome.result == 1, "a result code other than 0 and 1");

  // The operation reads its input and creates one file in the output directory.
  Check(DirectoryNames(CodecInputDir()) == inputs_before, "the input directory changed");
  Check(DirectoryNames(ScratchDir()) == scratch_before, "a file was made outside the output");
  std::vector<std::string> made = DirectoryNames(out);
  Check(made.size() <= 1, "more than one output file");
  if (!made.empty()) {
    // symlink_status does not follow links, so a link to a regular file fails too.
    Check(fs::is_regular_file(fs::symlink_status(out / made[0])), "the output is no plain file");
    Check(made[0] == state.output_name, "the output has another name than the operation gave");
    // An empty file still gives output a value, which sets it apart from no file at all.
    outcome.output = ReadWholeFile(out / made[0]);
  }
  if (outcome.result == 0)
    Check(outcome.output.has_value(), "a success that made no file");
  return outcome;
}

}  // namespace fuzz
