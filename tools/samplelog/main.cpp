// samplelog: writes a made-up MSYS activity log for the demo, the tests and the
// benchmarks.
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_writer.h"
#include "platform/run_time_error.h"
#include "tools/samplelog/sample_log.h"

namespace {

// Help wins only when it stands before the first bad argument, since parsing stops at either one.
// Help returns 0; an error prints the usage text too and returns 2.
int Run(const std::vector<std::string>& args) {
  samplelog::CommandLine command = samplelog::ParseCommandLine(args);
  if (command.help) {
    platform::Console().Write(samplelog::UsageText());
    return 0;
  }
  if (!command.error.empty()) {
    platform::Console().Line("samplelog: " + command.error);
    platform::Console().Write(samplelog::UsageText());
    return 2;
  }
  platform::FileWriter out;
  if (command.output == "-") {
    // Descriptor 1 is already open, so it is adopted under a display name, and no file is created.
    out.Adopt(1, "standard output", "/dev/stdout");
  } else {
    out = platform::FileWriter::CreateOrThrow(command.output);
  }
  samplelog::WriteSampleLog(command.options, out);
  out.Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, Run);
}
