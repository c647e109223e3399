// Large files are coded in blocks: one thread reads them, several work on them, and the
// caller writes the results in order, so that reading, coding and writing overlap. The
// coder cuts its work on a block into three stages: one that needs nothing of the other
// blocks, one that needs the result of the block before (run strictly in block order,
// and kept short), and one that again needs nothing else.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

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
  // With no workers every stage runs on the caller's thread, inside Next, in one slot.
  BlockPipeline(BlockJob& job, size_t slots, size_t workers);
  ~BlockPipeline();
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // Hands over the next block, complete, in input order: its slot stays the caller's
  // until the next call. False at the end of the input. A failed read is thrown here,
  // after the blocks read before it.
  bool Next(size_t& slot);
  // Stops the threads; the blocks not yet handed over are dropped.
  void Stop();

 private:
  void ReadAll();
  void Work();

  BlockJob& job_;
  size_t slots_;
  bool threaded_;
  std::mutex mutex_;
  std::condition_variable slot_free_;   // for the reader
  std::condition_variable work_ready_;  // for the workers
  std::condition_variable block_done_;  // for the caller
  bool stop_ = false;
  std::uint64_t read_ = 0;    // blocks read
  bool input_ended_ = false;  // no block comes after the read_ ones
  std::exception_ptr read_error_;
  std::uint64_t claimed_ = 0;             // blocks that a worker has taken to prepare
  std::uint64_t joined_ = 0;              // blocks joined, all in order
  bool joining_ = false;                  // a worker is making the joins
  std::uint64_t to_complete_ = 0;         // joined blocks that a worker has taken to complete
  std::uint64_t handed_ = 0;              // blocks handed to the caller
  std::uint64_t released_ = 0;            // blocks that the caller is done with
  std::vector<std::uint64_t> prepared_;   // per slot: 1 + the block prepared in it
  std::vector<std::uint64_t> completed_;  // per slot: 1 + the block completed in it
  std::vector<std::thread> threads_;
};

// The workers that a pipeline may use on this machine for `size` bytes of input: none for
// less than a MiB (starting threads would cost more than they save) or a single
// processor, else one a processor up to six.
size_t PipelineWorkers(std::uint64_t size);

}  // namespace z3k
