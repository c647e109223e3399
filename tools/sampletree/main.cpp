/*
 * Passes the arguments to sampletree::Run by way of platform::RunProgram, whose result becomes the
 * exit code.
 */
#include <string>
#include <vector>

#include "platform/run_time_error.h"
#include "tools/sampletree/sample_tree.h"

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv, [](const std::vector<std::string>& args) { return sampletree::Run(args); });
}
