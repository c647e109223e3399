/*
 * Starts q7ftool by handing the command line, the program's name and its usage text to
 * platform::RunProgram, whose result becomes the exit code; the lambda passes the parameters on to
 * q7ftool::Run.
 */
#include <string>
#include <vector>

#include "platform/run_time_error.h"
#include "q7ftool/q7ftool.h"

namespace {

// The members must be named in the order ProgramInfo declares them.
constexpr platform::ProgramInfo kInfo{
    .name = "q7ftool",
    .own_version = "",
    .usage =
        "Usage: q7ftool [DAYS]\n"
        "Rebuilds the list file of every section under \\msys\\files (under $DOS_ROOT) and\n"
        "erases the message files older than DAYS days, recording each in the section's\n"
        "deletion list.\n"
        "\n"
        "Reads   \\msys\\files\\SECTION\\msg*.dat, erasing the old ones.\n"
        "Writes  \\msys\\files\\SECTION\\SECTION.lst; appends to SECTION.del.\n"
        "\n"
        "More: man q7ftool\n"};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, kInfo, [](const std::vector<std::string>& args) { return q7ftool::Run(args); });
}
