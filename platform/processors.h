// How many processors this run may use: the ones that its affinity mask allows, so that
// a run restricted to one core (taskset, a container's cpuset) does not start threads
// that would only take turns.
#pragma once

namespace platform {

// At least 1.
unsigned UsableProcessors();

}  // namespace platform
