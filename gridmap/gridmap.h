// One run of gridmap: the command line, the files read and the page or terminal view.
#pragma once

#include <string>
#include <vector>

namespace gridmap {

// Exit code for a command line or an input that the program refuses.
constexpr int kBadInputExit = 2;

// Runs the program with its parameters (--help and --version aside) and returns the
// exit code.
int Run(const std::vector<std::string>& args);

}  // namespace gridmap
