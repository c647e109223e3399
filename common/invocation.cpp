/*
 * Prints a two-line usage message to the error console and pairs it with the exit code for the
 * caller.
 */
#include "common/invocation.h"

#include "platform/console.h"

namespace common {

void PrintMissingOutputFile() {
  platform::ErrorConsole().Line("You must specify output file on the command line.");
  platform::ErrorConsole().Line("Example:  kqtr.exe \\msys\\mail\\msg100.dat.  -- QK0QVX");
}

int ReportMissingOutputFile() {
  PrintMissingOutputFile();
  return kMissingOutputExit;
}

}  // namespace common
