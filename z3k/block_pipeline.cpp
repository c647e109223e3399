#include "z3k/block_pipeline.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "platform/processors.h"

namespace z3k {
namespace {

// Runs one stage of a block on a worker and keeps what it threw, for the caller.
template <typename Stage>
std::exception_ptr FailureOf(Stage stage) {
  try {
    stage();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

BlockPipeline::BlockPipeline(BlockJob& job, size_t slots, size_t workers)
    : job_(job),
      slots_(workers > 0 ? slots : 1),
      prepared_(slots_, 0),
      completed_(slots_, 0),
      failures_(slots_) {
  if (workers > 0 && !StartThreads(workers))
    slots_ = 1;
}

BlockPipeline::~BlockPipeline() {
  Stop();
}

// The workers start first and the reader last: until the reader runs no block has been
// read, so that a pipeline that cannot have its reader still holds the whole input, and
// the caller's thread takes over from the first block.
bool BlockPipeline::StartThreads(size_t workers) {
  while (workers_ < workers && StartThread(&BlockPipeline::Work)) ++workers_;
  if (workers_ > 0 && StartThread(&BlockPipeline::ReadAll))
    return true;
  Stop();
  stop_ = false;
  workers_ = 0;
  return false;
}

// False when the system refuses the thread: std::thread reports that as a system_error
// (EAGAIN), or as bad_alloc when not even its own state can be allocated.
bool BlockPipeline::StartThread(void (BlockPipeline::*body)()) {
  try {
    threads_.emplace_back(body, this);
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void BlockPipeline::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  slot_free_.notify_all();
  work_ready_.notify_all();
  block_done_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

bool BlockPipeline::NextOnThisThread(size_t& slot) {
  if (input_ended_ || stop_)
    return false;
  slot = 0;
  if (!job_.Read(slot)) {
    input_ended_ = true;
    return false;
  }
  job_.Prepare(slot);
  job_.Join(slot);
  job_.Complete(slot);
  return true;
}

bool BlockPipeline::Next(size_t& slot) {
  if (workers_ == 0)
    return NextOnThisThread(slot);
  std::unique_lock lock(mutex_);
  // The block handed over last is done with: its slot may take a new block.
  released_ = handed_;
  slot_free_.notify_one();
  size_t next_slot = handed_ % slots_;
  block_done_.wait(lock, [&] {
    return stop_ || completed_[next_slot] == handed_ + 1 || (input_ended_ && handed_ >= read_);
  });
  if (stop_)
    return false;
  if (completed_[next_slot] != handed_ + 1) {
    if (read_error_)
      std::rethrow_exception(std::exchange(read_error_, nullptr));
    return false;
  }
  if (std::exception_ptr failure = std::exchange(failures_[next_slot], nullptr))
    std::rethrow_exception(failure);
  slot = next_slot;
  ++handed_;
  return true;
}

void BlockPipeline::ReadAll() {
  for (std::uint64_t block = 0;; ++block) {
    {
      std::unique_lock lock(mutex_);
      // The slot is free once the caller is done with the block that used it before.
      slot_free_.wait(lock, [&] { return stop_ || block < released_ + slots_; });
      if (stop_)
        return;
    }
    bool got = false;
    std::exception_ptr error = FailureOf([&] { got = job_.Read(block % slots_); });
    {
      std::lock_guard lock(mutex_);
      if (got) {
        ++read_;
      } else {
        input_ended_ = true;
        read_error_ = error;
      }
    }
    if (got) {
      work_ready_.notify_one();
    } else {
      work_ready_.notify_all();
      block_done_.notify_all();
      return;
    }
  }
}

// A worker takes whatever is ready: a joined block to complete, else a read block to
// prepare. No worker waits for one particular block: the joins are made, in order, by
// the worker that finds the next block prepared, for as many blocks as are ready, so
// that a worker the system has put aside holds up no one but its own block.
void BlockPipeline::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    work_ready_.wait(lock, [&] {
      return stop_ || to_complete_ < joined_ || claimed_ < read_ ||
             (input_ended_ && claimed_ >= read_ && to_complete_ >= read_);
    });
    if (stop_)
      return;
    if (to_complete_ < joined_) {
      CompleteBlock(lock);
    } else if (claimed_ < read_) {
      PrepareBlock(lock);
    } else {
      return;  // the input has ended and every block is taken
    }
  }
}

void BlockPipeline::CompleteBlock(std::unique_lock<std::mutex>& lock) {
  std::uint64_t block = to_complete_++;
  size_t slot = block % slots_;
  lock.unlock();
  std::exception_ptr failure = FailureOf([&] { job_.Complete(slot); });
  lock.lock();
  failures_[slot] = failure;
  completed_[slot] = block + 1;
  block_done_.notify_all();
}

void BlockPipeline::PrepareBlock(std::unique_lock<std::mutex>& lock) {
  std::uint64_t block = claimed_++;
  size_t slot = block % slots_;
  lock.unlock();
  std::exception_ptr failure = FailureOf([&] { job_.Prepare(slot); });
  lock.lock();
  failures_[slot] = failure;
  prepared_[slot] = block + 1;
  if (!joining_)
    JoinReadyBlocks(lock);
}

// Joins the prepared blocks that follow the last joined one. A block that failed is not
// joined: it goes to the caller as it is, with its failure, and the blocks after it,
// which would need its join, are never joined nor handed over.
void BlockPipeline::JoinReadyBlocks(std::unique_lock<std::mutex>& lock) {
  joining_ = true;
  while (!stop_ && !joins_ended_ && joined_ < claimed_ &&
         prepared_[joined_ % slots_] == joined_ + 1) {
    std::uint64_t block = joined_;
    size_t slot = block % slots_;
    std::exception_ptr failure = failures_[slot];
    if (!failure) {
      lock.unlock();
      failure = FailureOf([&] { job_.Join(slot); });
      lock.lock();
    }
    if (failure) {
      failures_[slot] = failure;
      completed_[slot] = block + 1;
      joins_ended_ = true;
      block_done_.notify_all();
      break;
    }
    ++joined_;
    work_ready_.notify_one();
  }
  joining_ = false;
}

size_t PipelineWorkers(std::uint64_t size, const PipelineShape& shape) {
  unsigned processors = platform::UsableProcessors();
  if (size < shape.threads_from || processors < 2)
    return 0;
  return std::min<size_t>(processors, shape.max_workers);
}

size_t PipelineBlockSize(std::uint64_t size, size_t workers, const PipelineShape& shape) {
  constexpr std::uint64_t kSmallestBlock = 64 * 1024;
  constexpr std::uint64_t kBlocksPerThread = 8;
  std::uint64_t share = size / (kBlocksPerThread * std::max<size_t>(workers, 1));
  return static_cast<size_t>(
      std::min<std::uint64_t>(shape.block_size, std::max(kSmallestBlock, share)));
}

}  // namespace z3k
