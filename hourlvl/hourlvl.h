// hourlvl: prints the hour of the day and ends with it as the exit code, for batch files
// to branch on.
#pragma once

#include <string>
#include <vector>

namespace hourlvl {

int Run(const std::vector<std::string>& args);

}  // namespace hourlvl
