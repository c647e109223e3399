// gridmap [-o PAGE] [FILE...]: the station's day/hour grids as a heat-map page.
#include <string_view>

#include "gridmap/gridmap.h"
#include "platform/console.h"
#include "platform/run_time_error.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: gridmap [-o PAGE] [FILE...]\n"
    "       gridmap --term [FILE...]\n"
    "Draws the day/hour grids of forwarding histories (kqtrhist.qvx), connect histories\n"
    "(mconhist.qvx) and complete kwb reports (kwb.dat) as heat maps on one HTML page.\n"
    "Without FILE: \\msys\\kqtrhist.qvx, \\msys\\mconhist.qvx and kwb.dat, those that exist.\n"
    "  -o PAGE   write the page to PAGE (replaced whole) instead of standard output\n"
    "  --term    show the grids on the terminal instead of writing a page\n"
    "  --help    show this text\n"
    "  --version show the version\n"
    "Exit code 0, or 2 for a bad command line or a file that cannot be drawn.\n";
constexpr std::string_view kVersion = "gridmap (QVX station utilities) 1.0\n";

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, [](const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
      platform::Console().Write(args[0] == "--help" ? kUsage : kVersion);
      return 0;
    }
    return gridmap::Run(args);
  });
}
