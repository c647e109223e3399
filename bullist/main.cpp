#include <string>
#include <vector>

#include "bullist/bullist.h"
#include "platform/run_time_error.h"

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, [](const std::vector<std::string>& args) { return bullist::Run(args); });
}
