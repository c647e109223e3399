// The entry of z3k: the command-line grammar, its checks, and the dispatch to the four
// operations.
#pragma once

#include <string>
#include <vector>

#include "z3k/run_state.h"
#include "z3k/ui.h"

namespace z3k {

// Runs z3k with its parameters (argv[1..]); returns the exit code. Without parameters
// z3k is the menu (RunMenuOnTerminal), which the program's entry starts itself.
int Run(const std::vector<std::string>& args);

// The command line proper, on a given state and Ui: the checks of the parameters, then
// the operation they name. The Ui reports what it returns.
Result RunCommandLine(const std::vector<std::string>& args, RunState& state, Ui& ui);

}  // namespace z3k
