// q7ftool: looks after the message files placed in the sections under \msys\files. It
// rebuilds each section's list, erases the files older than the age limit and records
// every erased message in the section's deletion list.
#pragma once

#include <string>
#include <vector>

namespace q7ftool {

// The whole run; the parameters are those of the command line. Returns the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace q7ftool
