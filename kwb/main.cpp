/*
 * Hands the arguments and the program's description to platform::RunProgram, with kwb::Run as the
 * body to execute, and returns what RunProgram returns as the exit code.
 */
#include <string>
#include <vector>

#include "kwb/kwb.h"
#include "platform/run_time_error.h"

namespace {

// Designated initialisers must stand in the order in which ProgramInfo declares its fields.
constexpr platform::ProgramInfo kInfo{
    .name = "kwb",
    .own_version = "KWB version 2.07",
    .usage =
        "Usage: kwb\n"
        "The interactive MSYS log analyser: day/hour grids of each kind of event, the NTS\n"
        "report, a quick overview and searches by station or text, from menus.\n"
        "\n"
        "Reads   the log named at the first question, \\MSYS\\MSYS.LOG (under $DOS_ROOT)\n"
        "        when it is answered with Enter.\n"
        "Writes  kwb.dat, the complete report, in the current directory; a save file of\n"
        "        search results when one is named.\n"
        "\n"
        "More: man kwb\n"};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, kInfo,
                              [](const std::vector<std::string>& args) { return kwb::Run(args); });
}
