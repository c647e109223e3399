/*
 * Starts zaptwins: RunProgram gets the arguments and the texts below and calls Run, whose errors
 * are thrown past the lambda and not caught here.
 */
#include "platform/run_time_error.h"
#include "zaptwins/zaptwins.h"

namespace {

// The usage text quotes the ? because a shell may replace it with a one-letter file name.
constexpr platform::ProgramInfo kInfo{
    .name = "zaptwins",
    .own_version = "",
    .usage =
        "Usage: zaptwins [FILE]\n"
        "       zaptwins '?'\n"
        "Removes repeated lines from a sorted text file; asks for the name when none is\n"
        "given; '?' prints a short help text.\n"
        "\n"
        "Reads   FILE, then replaces it with the lines that stay.\n"
        "Writes  dupes.du#, a temporary in the current directory.\n"
        "\n"
        "More: man zaptwins\n"};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, kInfo, [](const std::vector<std::string>& args) { return zaptwins::Run(args); });
}
