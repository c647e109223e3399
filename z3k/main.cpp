// z3k: moves any file through text-only packet mail.
#include <string>

#include "platform/run_time_error.h"
#include "z3k/command_line.h"
#include "z3k/command_line_ui.h"
#include "z3k/menu.h"

int main(int argc, char** argv) {
  // Built at run time because UsageText assembles the middle part from the same lines that the
  // command line prints for wrong parameters.
  static const std::string usage =
      "Turns any file into printable text for packet mail and back, cut into numbered\n"
      "pieces of a chosen size; a full-screen menu when started without parameters.\n" +
      z3k::UsageText() +
      "\n"
      "Reads   InputFileName; writes NAME.Z3K (E, C), the decoded file (D) or the pieces\n"
      "        NAME.001, NAME.002, ... (S) into OutputFilePath.\n"
      "\n"
      "More: man z3k\n";
  const platform::ProgramInfo info{.name = "z3k", .own_version = "Z3K version 1.2", .usage = usage};
  return platform::RunProgram(argc, argv, info, [](const std::vector<std::string>& args) {
    // An empty list starts the menu; even a single parameter goes to Run, which refuses fewer than
    // two or more than four.
    return args.empty() ? z3k::RunMenuOnTerminal() : z3k::Run(args);
  });
}
