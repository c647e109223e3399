/*
 * Starts the extractor: main gives RunProgram the command line, the name and usage text in kInfo,
 * and a function that passes its arguments on to q7files::Run, whose result becomes the function's
 * own.
 */
#include "platform/run_time_error.h"
#include "q7files/extract_run.h"

namespace {

constexpr platform::ProgramInfo kInfo{
    .name = "q7files",
    .own_version = "",
    .usage =
        "Usage: q7files\n"
        "Copies the messages that the control file selects into plain files.\n"
        "\n"
        "Reads   q7files.dat in the current directory, and the message backups\n"
        "        \\msys\\mail.bak\\MSG*\\* (under $DOS_ROOT).\n"
        "Writes  the copies, under the paths that the control file names.\n"
        "\n"
        "More: man q7files\n"};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, kInfo, [](const std::vector<std::string>& args) { return q7files::Run(args); });
}
