#include "platform/run_time_error.h"
#include "hourlvl/hourlvl.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, [](const std::vector<std::string>& args) {
    return hourlvl::Run(args);
  });
}
