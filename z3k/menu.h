// z3k started without parameters: the full-screen menu. A title box, the command line
// with its hot keys, the status box, the current input and output directories, and the
// message area at the foot of the screen, where the file-name field, the questions, the
// progress box and the error box appear.
#pragma once

#include "z3k/run_state.h"
#include "z3k/screen/screen.h"

namespace z3k {

// Runs the menu on `screen` until the user confirms Quit. Takes the input and output
// directories from `state.start_dir`; the operations run on `state`, and their result
// codes only show on the screen. Throws screen::KeysEnded when no key can come any more.
void RunMenu(RunState& state, screen::Screen& screen);

// The menu on the process's terminal, which is put back as it was however the menu
// ends (a run-time error of an operation passes through on its way to the program's
// entry). Without a terminal that can show it, a message and the usage text. Returns
// the exit code: 0 after Quit, 1 when the menu could not run or lost its terminal.
int RunMenuOnTerminal();

}  // namespace z3k
