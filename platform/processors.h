// How many processors this run may use: the ones that its affinity mask allows, so that
// a run restricted to one core (taskset, a container's cpuset) does not start threads
// that would only take turns.
#pragma once

namespace platform {

// At least 1.
unsigned UsableProcessors();

// How many of `wanted` extra threads fit in the address space that the run may use
// (ulimit -v): each takes its stack and a heap of its own from it, and the run keeps half
// of it for its own work. `wanted` when there is no such limit.
unsigned ThreadsWithinAddressLimit(unsigned wanted);

}  // namespace platform
