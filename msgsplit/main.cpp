/*
 * Hands the program's name, its usage text and msgsplit::Run to platform::RunProgram, whose result
 * becomes the exit code.
 */
#include "msgsplit/msgsplit.h"
#include "platform/run_time_error.h"

namespace {

// The usage text spells out the list names by hand, so it has to follow the constants in
// msgsplit.h when one of them changes.
constexpr platform::ProgramInfo kInfo{
    .name = "msgsplit",
    .own_version = "",
    .usage =
        "Usage: msgsplit\n"
        "Sorts the lines of the message list into the running list of bulletins and the\n"
        "running list of the other messages.\n"
        "\n"
        "Reads   msglist.dat in the current directory, then erases it.\n"
        "Writes  msglist.bull and msglist.sp, through msglist.bxx and msglist.sxx.\n"
        "\n"
        "More: man msgsplit\n"};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, kInfo, [](const std::vector<std::string>& args) { return msgsplit::Run(args); });
}
