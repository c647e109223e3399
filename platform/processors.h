// How many processors the program may run on.
#pragma once

namespace platform {

// The processors this process may run on (its affinity, which taskset narrows), at least 1.
unsigned UsableProcessors();

}  // namespace platform
