#include <string>
#include <vector>

#include "platform/run_time_error.h"
#include "q7ftool/q7ftool.h"

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, [](const std::vector<std::string>& args) { return q7ftool::Run(args); });
}
