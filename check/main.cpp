/*
 * Hands the command line to check::Run inside the platform's program wrapper and returns the
 * wrapper's exit code.
 */
#include "check/qvx_check.h"
#include "platform/run_time_error.h"

namespace {

const platform::ProgramInfo kInfo{.name = "qvx-check", .own_version = "", .usage = check::kUsage};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, kInfo, [](const std::vector<std::string>& args) { return check::Run(args); });
}
