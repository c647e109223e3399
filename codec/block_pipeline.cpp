/*
 * Takes blocks through a job's Read, Prepare, Join and Complete and hands them to the caller of
 * Next in input order. One thread reads while the workers run Prepare and Complete side by side;
 * Join takes one block at a time, in block order. Block n uses slot n % slots_, and counters under
 * mutex_ tell when a slot may be filled or handed over. Without workers, Next runs all four steps
 * itself in slot 0.
 */
#include "codec/block_pipeline.h"

namespace z3k {

BlockPipeline::BlockPipeline(BlockJob& job, size_t slots, size_t workers)
    : job_(job), slots_(workers > 0 ? slots : 1), threaded_(workers > 0), completed_(slots_, 0) {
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
  changed_.notify_all();
  // A thread inside a job call finishes that call first, so this can wait.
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
  changed_.notify_all();
  size_t next_slot = handed_ % slots_;
  // An entry of completed_ is the block number plus 1, so 0 means none yet. With 4 slots, block 5
  // is ready when completed_[1] is 6; the 2 left by block 1 does not match.
  changed_.wait(lock, [&] {
    return stop_ || completed_[next_slot] == handed_ + 1 || (input_ended_ && handed_ >= read_);
  });
  if (stop_ || completed_[next_slot] != handed_ + 1) {
    // A read error surfaces only after the blocks read before it have been handed over.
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
      changed_.wait(lock, [&] { return stop_ || block < released_ + slots_; });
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
    changed_.notify_all();
    if (!got)
      return;
  }
}

void BlockPipeline::Work() {
  while (true) {
    std::uint64_t block;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || claimed_ < read_ || input_ended_; });
      // Ended input alone does not stop a worker: blocks already read are still claimed.
      if (stop_ || claimed_ >= read_)
        return;
      block = claimed_++;
    }
    size_t slot = block % slots_;
    job_.Prepare(slot);
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || joined_ == block; });
      if (stop_)
        return;
    }
    job_.Join(slot);
    {
      std::lock_guard lock(mutex_);
      ++joined_;
    }
    changed_.notify_all();
    job_.Complete(slot);
    {
      std::lock_guard lock(mutex_);
      completed_[slot] = block + 1;
    }
    changed_.notify_all();
  }
}

}  // namespace z3k
