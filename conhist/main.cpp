/*
 * Hands the command line and the texts in kInfo to platform::RunProgram, with a callback that
 * passes the arguments on to conhist::Run, where the work is done.
 */
#include "conhist/conhist.h"
#include "platform/run_time_error.h"

namespace {

constexpr platform::ProgramInfo kInfo{
    .name = "conhist",
    .own_version = "",
    .usage =
        "Usage: conhist OUTPUT-FILE [LOG-FILE]\n"
        "       conhist OUTPUT-FILE Purge [User|Week|Hour|Chart]\n"
        "Adds the connects that the MSYS log gained since the last run to the connect\n"
        "history and prints its reports; Purge empties the history or a part of it.\n"
        "\n"
        "Reads   msys.log (or LOG-FILE) in the current directory.\n"
        "Keeps   mconhist.qvx, the history, in the current directory.\n"
        "Writes  OUTPUT-FILE, the reports.\n"
        "\n"
        "More: man conhist\n"};

}  // namespace

int main(int argc, char** argv) {
  // What RunProgram returns is the exit code, such as 3 for a missing log.
  return platform::RunProgram(
      argc, argv, kInfo, [](const std::vector<std::string>& args) { return conhist::Run(args); });
}
