/*
 * Hands the command line and the usage text to platform::RunProgram, with a callback that passes
 * the arguments to hourlvl::Run and returns its hour as the exit code.
 */
#include "hourlvl/hourlvl.h"
#include "platform/run_time_error.h"

namespace {

constexpr platform::ProgramInfo kInfo{
    .name = "hourlvl",
    .own_version = "",
    .usage =
        "Usage: hourlvl\n"
        "Prints \"HOUR IS hh\" and ends with the hour (0 to 23) as its exit code, for a\n"
        "batch file to branch on; 101 when the line cannot be written.\n"
        "\n"
        "Reads and writes no files.\n"
        "\n"
        "More: man hourlvl\n"};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, kInfo, [](const std::vector<std::string>& args) { return hourlvl::Run(args); });
}
