// gridmap [-o PAGE] [FILE...]: the station's day/hour grids as a heat-map page.
#include "gridmap/gridmap.h"
#include "platform/run_time_error.h"

namespace {

// Adjacent literals join into one text, so each line needs its own line end, and a doubled
// backslash prints as a single one. The options and exit codes are written out by hand here, so a
// change to what gridmap::Run accepts has to be repeated in this text.
constexpr platform::ProgramInfo kInfo{
    .name = "gridmap",
    .own_version = "",
    .usage =
        "Usage: gridmap [-o PAGE] [FILE...]\n"
        "       gridmap --term [FILE...]\n"
        "       gridmap --format csv|json [-o FILE] [FILE...]\n"
        "       gridmap --log LOG [-o PAGE | --term | --format csv|json] [FILE...]\n"
        "Draws the day/hour grids of forwarding histories (kqtrhist.qvx), connect histories\n"
        "(mconhist.qvx) and complete kwb reports (kwb.dat) as heat maps on one HTML page.\n"
        "\n"
        "Reads   each FILE; without FILE \\msys\\kqtrhist.qvx, \\msys\\mconhist.qvx and\n"
        "        kwb.dat in the current directory, naming each one not drawn.\n"
        "Writes  PAGE (replaced whole), or standard output without -o.\n"
        "  -o PAGE   write the page to PAGE instead of standard output\n"
        "  --term    show the grids on the terminal instead of writing a page\n"
        "  --format csv|json   write the grids' numbers instead of the page\n"
        "  --log LOG  a calendar of the whole BBS log LOG (alone without FILE)\n"
        "Exit code 0, or 2 for a bad command line or a file that cannot be drawn.\n"
        "\n"
        "More: man gridmap\n"};

}  // namespace

// The lambda passes the arguments on to gridmap::Run and returns its result to RunProgram, whose
// own result becomes the exit code of the process.
int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, kInfo, [](const std::vector<std::string>& args) { return gridmap::Run(args); });
}
