#include "z3k/block_pipeline.h"

#include <algorithm>

#include "platform/processors.h"

namespace z3k {

BlockPipeline::BlockPipeline(BlockJob& job, size_t slots, size_t workers)
    : job_(job),
      slots_(workers > 0 ? slots : 1),
      threaded_(workers > 0),
      prepared_(slots_, 0),
      completed_(slots_, 0) {
  if (!threaded_)
    return;
  threads_.emplace_back(&BlockPipeline::ReadAll, this);
  for (size_t i = 0; i < workers; ++i) threads_.emplace_back(&BlockPipeline::Work, this);
}

BlockPipeline::~BlockPipeline() {
  Stop();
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

bool BlockPipeline::Next(size_t& slot) {
  if (!threaded_) {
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
  std::unique_lock lock(mutex_);
  // The block handed over last is done with: its slot may take a new block.
  released_ = handed_;
  slot_free_.notify_one();
  size_t next_slot = handed_ % slots_;
  block_done_.wait(lock, [&] {
    return stop_ || completed_[next_slot] == handed_ + 1 || (input_ended_ && handed_ >= read_);
  });
  if (stop_ || completed_[next_slot] != handed_ + 1) {
    if (read_error_ && !stop_)
      std::rethrow_exception(read_error_);
    return false;
  }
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
    std::exception_ptr error;
    try {
      got = job_.Read(block % slots_);
    } catch (...) {
      error = std::current_exception();
    }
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
      std::uint64_t block = to_complete_++;
      lock.unlock();
      job_.Complete(block % slots_);
      lock.lock();
      completed_[block % slots_] = block + 1;
      block_done_.notify_all();
      continue;
    }
    if (claimed_ < read_) {
      std::uint64_t block = claimed_++;
      lock.unlock();
      job_.Prepare(block % slots_);
      lock.lock();
      prepared_[block % slots_] = block + 1;
      if (!joining_) {
        joining_ = true;
        while (!stop_ && joined_ < claimed_ && prepared_[joined_ % slots_] == joined_ + 1) {
          std::uint64_t next = joined_;
          lock.unlock();
          job_.Join(next % slots_);
          lock.lock();
          ++joined_;
          work_ready_.notify_one();
        }
        joining_ = false;
      }
      continue;
    }
    return;  // the input has ended and every block is taken
  }
}

size_t PipelineWorkers(std::uint64_t size) {
  constexpr std::uint64_t kThreadsFrom = 1024 * 1024;
  constexpr size_t kMaxWorkers = 6;
  unsigned processors = platform::UsableProcessors();
  if (size < kThreadsFrom || processors < 2)
    return 0;
  return std::min<size_t>(processors, kMaxWorkers);
}

}  // namespace z3k
