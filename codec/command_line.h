// The entry of z3k: the command-line grammar, its checks, and the dispatch to the four
// operations.
#pragma once

#include <string>
#include <vector>

#include "codec/run_state.h"
#include "codec/ui.h"

namespace z3k {

// Runs z3k with its parameters (argv[1..]); returns the exit code. Without parameters
// z3k is the menu (RunMenuOnTerminal), which the program's entry starts itself.
int Run(const std::vector<std::string>& args);

// The command line proper, on a given state and Ui. Errors before the dispatch end the
// run through ui.ShowMessage.
int RunCommandLine(const std::vector<std::string>& args, RunState& state, Ui& ui);

}  // namespace z3k
