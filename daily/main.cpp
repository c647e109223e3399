/*
 * Starts the batch: main passes the command line, the program's name and usage text, and
 * daily::Run as a callable to platform::RunProgram, and returns its result as the exit code.
 */
#include <string>
#include <vector>

#include "daily/daily.h"
#include "platform/run_time_error.h"

namespace {

// The usage text repeats values that are defined elsewhere and has to change with them: the
// default path is kDefaultConfig written out, and exit codes 1 and 2 are kStepFailedExit and
// kBadSettingsExit.
constexpr platform::ProgramInfo kInfo{
    .name = "qvx-daily",
    .own_version = "",
    .usage =
        "Usage: qvx-daily [--config FILE] [--verbose]\n"
        "The station's nightly batch: kqtr, conhist, kwb's complete report, gridmap,\n"
        "q7files, q7ftool, bullist, and msgsplit and zaptwins where their files exist,\n"
        "one after the other; quiet when every step succeeds.\n"
        "\n"
        "Reads   FILE, or /etc/qvx-station-utils/daily.conf when it exists (KEY=VALUE).\n"
        "Writes  the night's reports in REPORTS/YYYY-MM-DD (REPORTS/latest leads to the\n"
        "        newest), every step's output in REPORTS/log/YYYY-MM-DD.log, and\n"
        "        REPORTS/last-run.\n"
        "  --config FILE  the settings to use\n"
        "  --verbose      show the steps' console output\n"
        "Exit code 0, 1 when a step failed, 2 for a bad setting or command line,\n"
        "32 when another run kept the reports locked.\n"
        "\n"
        "More: man qvx-daily\n"};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, kInfo, [](const std::vector<std::string>& args) { return daily::Run(args); });
}
