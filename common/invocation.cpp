#include "common/invocation.h"

#include "platform/console.h"

namespace common {
namespace {

// The exit code of a run started without the output file.
constexpr int kMissingOutputExit = 3;

}  // namespace

int ReportMissingOutputFile() {
  platform::ErrorConsole().Line("You must specify output file on the command line.");
  platform::ErrorConsole().Line("Example:  kqtr.exe \\msys\\mail\\msg100.dat.  -- QK0QVX");
  return kMissingOutputExit;
}

}  // namespace common
