// bullist: writes an import file from which the BBS posts a bulletin listing the bulletins
// found in its message backups under \msys\mail.bak.
#pragma once

#include <string>
#include <vector>

namespace bullist {

// The whole run; the parameters are those of the command line. Returns the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace bullist
