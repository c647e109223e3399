// The files gridmap reads, told apart by their content and read with the readers of the
// programs that write them.
#pragma once

#include <string>
#include <vector>

#include "gridmap/station_map.h"

namespace gridmap {

// The files read when none are named: the two histories under \msys and kwb.dat in the
// current directory.
std::vector<std::string> DefaultInputs();

// True when the file of a default input is not there at all, as opposed to one that is
// there and cannot be drawn.
bool IsMissing(const std::string& name);

// Reads one file: a forwarding history, a connect history or a complete kwb report.
// Throws BadInput for a file that is none of them, is damaged or cannot be read.
Source ReadInput(const std::string& name);

}  // namespace gridmap
