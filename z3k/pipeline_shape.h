// When large inputs are coded on threads, and in what blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace z3k {

// The defaults suit this machine; the tests make them small, so that every run of the
// suite goes through the threads.
struct PipelineShape {
  // Below this size starting threads would cost more than they save.
  std::uint64_t threads_from = 1024 * 1024;
  // The largest block; smaller inputs get smaller blocks (PipelineBlockSize).
  size_t block_size = 256 * 1024;
  size_t max_workers = 6;
};

}  // namespace z3k
