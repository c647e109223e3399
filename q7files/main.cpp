#include "platform/run_time_error.h"
#include "q7files/extract_run.h"

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, [](const std::vector<std::string>& args) { return q7files::Run(args); });
}
