#include "platform/run_time_error.h"
#include "zaptwins/zaptwins.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, [](const std::vector<std::string>& args) {
    return zaptwins::Run(args);
  });
}
