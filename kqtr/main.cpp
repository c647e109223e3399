// kqtr output-file: the forwarding-time history and its tables.
#include "kqtr/kqtr.h"
#include "platform/run_time_error.h"

namespace {

constexpr platform::ProgramInfo kInfo{
    .name = "kqtr",
    .own_version = "",
    .usage =
        "Usage: kqtr OUTPUT-FILE\n"
        "Adds the messages forwarded since the last run, as the MSYS log tells them, to\n"
        "the forwarding-time history and prints its three tables by day and hour.\n"
        "\n"
        "Reads   msys.log in the current directory.\n"
        "Keeps   kqtrhist.qvx, the history, in the current directory.\n"
        "Writes  OUTPUT-FILE, the tables.\n"
        "\n"
        "More: man kqtr\n"};

}  // namespace

int main(int argc, char** argv) {
  // The callback's result is 0 after a full run and 3 for a missing or refused output name. Other
  // failures, such as a log that will not open, end in a run-time error report with the error's
  // number as the exit code.
  return platform::RunProgram(argc, argv, kInfo,
                              [](const std::vector<std::string>& args) { return kqtr::Run(args); });
}
