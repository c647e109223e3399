/*
 * Passes the command line to bullist::Run by way of platform::RunProgram, together with the
 * program's name and usage text, and gives back what RunProgram returns as the exit code of the
 * process.
 */
#include <string>
#include <vector>

#include "bullist/bullist.h"
#include "platform/run_time_error.h"

namespace {

constexpr platform::ProgramInfo kInfo{
    .name = "bullist",
    .own_version = "",
    .usage =
        "Usage: bullist [IMPORT-FILE]\n"
        "Writes an MSYS import file that posts a bulletin listing the bulletins on file.\n"
        "\n"
        "Reads   \\msys\\mail.bak\\*\\msg*.dat (under $DOS_ROOT), the message backups.\n"
        "Writes  IMPORT-FILE, or \\msys\\a-import.txt when none is given.\n"
        "\n"
        "More: man bullist\n"};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, kInfo, [](const std::vector<std::string>& args) { return bullist::Run(args); });
}
