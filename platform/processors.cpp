#include "platform/processors.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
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

unsigned ThreadsWithinAddressLimit(unsigned wanted) {
  rlimit address{};
  if (::getrlimit(RLIMIT_AS, &address) != 0 || address.rlim_cur == RLIM_INFINITY)
    return wanted;
  // A thread's stack is as large as the stack limit says (8 MiB without one), and the
  // allocator gives each thread that allocates a heap that reserves 64 MiB.
  constexpr std::uint64_t kDefaultStack = std::uint64_t{8} << 20;
  constexpr std::uint64_t kThreadHeap = std::uint64_t{64} << 20;
  rlimit stack{};
  std::uint64_t stack_size = kDefaultStack;
  if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY)
    stack_size = stack.rlim_cur;
  const std::uint64_t fitting = (address.rlim_cur / 2) / (stack_size + kThreadHeap);
  return static_cast<unsigned>(std::min<std::uint64_t>(wanted, fitting));
}

}  // namespace platform
