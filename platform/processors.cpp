/*
 * Counts the processors in the affinity mask, with the standard library's figure as the fallback.
 */
#include "platform/processors.h"

#include <sched.h>

#include <thread>

namespace platform {

unsigned UsableProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    int count = CPU_COUNT(&allowed);
    if (count > 0)
      return static_cast<unsigned>(count);
  }
  unsigned known = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when it cannot tell.
  return known > 0 ? known : 1;
}

}  // namespace platform
