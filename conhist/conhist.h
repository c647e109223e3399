// One run of the connect history: the command line, the history file, the log and the
// reports.
#pragma once

#include <string>
#include <vector>

namespace conhist {

// Exit code for a command line or a log that the program reports itself.
constexpr int kUsageExit = 3;

// Runs the program with its parameters and returns the exit code. File failures other
// than those it reports itself end the run with a platform::RunTimeError.
int Run(const std::vector<std::string>& args);

}  // namespace conhist
