// kwb, the sysop's interactive window on the MSYS log.
#pragma once

#include <string>
#include <vector>

namespace kwb {

// The whole run: banner, credits, the log path, the menus, and the exit. The program
// takes no parameters; everything is asked on the console. Returns the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace kwb
