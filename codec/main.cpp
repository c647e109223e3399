// z3k: moves any file through text-only packet mail.
#include "codec/command_line.h"
#include "codec/menu.h"
#include "platform/run_time_error.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, [](const std::vector<std::string>& args) {
    return args.empty() ? z3k::RunMenuOnTerminal() : z3k::Run(args);
  });
}
