#include "platform/run_time_error.h"
#include "msgsplit/msgsplit.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, [](const std::vector<std::string>& args) {
    return msgsplit::Run(args);
  });
}
