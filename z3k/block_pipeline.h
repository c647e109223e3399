// Large files are coded in blocks: one thread reads them, several work on them, and the
// caller writes the results in order, so that reading, coding and writing overlap. The
// coder cuts its work on a block into three stages: one that needs nothing of the other
// blocks, one that needs the result of the block before (run strictly in block order,
// and kept short), and one that again needs nothing else.
//
// Threads only make the work faster; they are never needed for it. A thread that the
// system will not start (a process limit, a container's pids limit, too little address
// space for its stack) means fewer workers, down to none: the caller's own thread then
// does every stage. A stage that fails on a worker fails on the caller's thread, when the
// caller asks for that block, after the blocks before it: as it would without threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "z3k/pipeline_shape.h"

namespace z3k {

// The work on one block. Each block has a slot, 0 to slots - 1, that names the buffers
// the job keeps for it; a slot is used again once the caller is done with its block.
class BlockJob {
 public:
  virtual ~BlockJob() = default;
  // Fills the slot with the next block of input; false when the input has ended. Called
  // for one block after another, on one thread.
  virtual bool Read(size_t slot) = 0;
  // The work that needs no other block; blocks are prepared at the same time.
  virtual void Prepare(size_t slot) = 0;
  // The work that needs the block before: called in block order, each block after the
  // one before has joined.
  virtual void Join(size_t slot) = 0;
  // The rest, at the same time as other blocks.
  virtual void Complete(size_t slot) = 0;
};

class BlockPipeline {
 public:
  // Starts up to `workers` threads and a reader. With no workers, or none that could
  // start, every stage runs on the caller's thread, inside Next, in slot 0.
  BlockPipeline(BlockJob& job, size_t slots, size_t workers);
  ~BlockPipeline();
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // Hands over the next block, complete, in input order: its slot stays the caller's
  // until the next call. False at the end of the input. A failure of any stage of a
  // block, its read included, is thrown here, after the blocks before it.
  bool Next(size_t& slot);
  // Stops the threads; the blocks not yet handed over are dropped.
  void Stop();

  // The worker threads that run; 0 when the caller's thread does all the work.
  size_t workers() const { return workers_; }

 private:
  bool StartThreads(size_t workers);
  bool StartThread(void (BlockPipeline::*body)());
  bool NextOnThisThread(size_t& slot);
  void ReadAll();
  void Work();
  void PrepareBlock(std::unique_lock<std::mutex>& lock);
  void CompleteBlock(std::unique_lock<std::mutex>& lock);
  void JoinReadyBlocks(std::unique_lock<std::mutex>& lock);

  BlockJob& job_;
  size_t slots_;
  size_t workers_ = 0;
  std::mutex mutex_;
  std::condition_variable slot_free_;   // for the reader
  std::condition_variable work_ready_;  // for the workers
  std::condition_variable block_done_;  // for the caller
  bool stop_ = false;
  std::uint64_t read_ = 0;    // blocks read
  bool input_ended_ = false;  // no block comes after the read_ ones
  std::exception_ptr read_error_;
  std::uint64_t claimed_ = 0;                 // blocks that a worker has taken to prepare
  std::uint64_t joined_ = 0;                  // blocks joined, all in order
  bool joining_ = false;                      // a worker is making the joins
  bool joins_ended_ = false;                  // a block failed: no block after it is joined
  std::uint64_t to_complete_ = 0;             // joined blocks that a worker has taken to complete
  std::uint64_t handed_ = 0;                  // blocks handed to the caller
  std::uint64_t released_ = 0;                // blocks that the caller is done with
  std::vector<std::uint64_t> prepared_;       // per slot: 1 + the block prepared in it
  std::vector<std::uint64_t> completed_;      // per slot: 1 + the block completed (or failed) in it
  std::vector<std::exception_ptr> failures_;  // per slot: why its block failed, if it did
  std::vector<std::thread> threads_;
};

// The workers that a pipeline may use on this machine for `size` bytes of input: none
// below `threads_from` or on a single processor, else one a processor up to
// `max_workers`.
size_t PipelineWorkers(std::uint64_t size, const PipelineShape& shape = {});

// The block size for `size` bytes of input on `workers` threads (0 for the caller's own):
// eight blocks a thread at least, so that the work spreads evenly and a small input
// touches little memory, but no block below 64 KiB, where handing it over would cost more
// than coding it; at most `shape.block_size`.
size_t PipelineBlockSize(std::uint64_t size, size_t workers, const PipelineShape& shape = {});

}  // namespace z3k
