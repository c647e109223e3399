// kqtr output-file: the forwarding-time history and its tables.
#include "kqtr/kqtr.h"
#include "platform/run_time_error.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv,
                              [](const std::vector<std::string>& args) { return kqtr::Run(args); });
}
