// The pipeline hands every block over in order, and a stage that throws, on whichever
// thread, reaches the caller after the blocks before its block, as on one thread.
#include "z3k/block_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs a block pipeline over a job that numbers its blocks and can throw at one chosen stage of
// one chosen block. The job stamps each slot as a block passes through reading, preparing, joining
// and completing, and the test collects the block numbers in the order the pipeline hands them
// out. That list must stop just before the failing block, whose exception must reach the caller,
// for several worker counts.
enum class Stage { kNone, kRead, kPrepare, kJoin, kComplete };

// Numbers its blocks, and checks in Join that they come in order, each prepared.
class CountingJob : public z3k::BlockJob {
 public:
  CountingJob(size_t slots, int blocks, Stage failing, int failing_block)
      : blocks_(blocks), failing_(failing), failing_block_(failing_block), slots_(slots) {}

  bool Read(size_t slot) override {
    if (next_ == blocks_)
      return false;
    // Thrown before the slot or next_ changes, so the failing block is never numbered into a slot.
    Fail(Stage::kRead, next_);
    // Clears both flags as well, since a reused slot still carries those of its previous block.
    slots_[slot] = {next_++, false, false};
    return true;
  }
  void Prepare(size_t slot) override {
    Fail(Stage::kPrepare, slots_[slot].block);
    slots_[slot].prepared = true;
  }
  void Join(size_t slot) override {
    Fail(Stage::kJoin, slots_[slot].block);
    // joined_ is the number of the block due next, so a skipped, repeated or early block shows up
    // as a mismatch.
    if (!slots_[slot].prepared || slots_[slot].block != joined_)
      out_of_order_ = true;
    ++joined_;
  }
  void Complete(size_t slot) override {
    Fail(Stage::kComplete, slots_[slot].block);
    slots_[slot].completed = true;
  }

  // -1 matches no expected number, so a slot handed over before Complete has run fails the
  // comparison.
  int BlockIn(size_t slot) const { return slots_[slot].completed ? slots_[slot].block : -1; }
  bool out_of_order() const { return out_of_order_; }

 private:
  struct Slot {
    int block = -1;
    bool prepared = false;
    bool completed = false;
  };
  void Fail(Stage stage, int block) const {
    if (stage == failing_ && block == failing_block_)
      throw std::runtime_error("block " + std::to_string(block));
  }

  int blocks_;
  Stage failing_;
  int failing_block_;
  std::vector<Slot> slots_;
  int next_ = 0;    // on the reader's thread only
  int joined_ = 0;  // the joins run one at a time
  std::atomic<bool> out_of_order_ = false;
};

struct FailureCase {
  const char* name;
  Stage stage;
  int block;  // the block whose stage throws
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class PipelineFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PipelineFailures, ReachTheCallerAfterTheBlocksBefore) {
  constexpr int kBlocks = 40;
  const FailureCase& c = GetParam();
  for (size_t workers : {0, 1, 2, 5}) {
    // Gives 3, 4, 5 and 8 slots, far fewer than the 40 blocks, so slots must be reused.
    const size_t slots = workers + 3;
    // Declared before the pipeline that uses it, and so destroyed after it.
    CountingJob job(slots, kBlocks, c.stage, c.block);
    z3k::BlockPipeline pipeline(job, slots, workers);
    std::vector<int> handed;
    std::string failure;
    try {
      size_t slot;
      while (pipeline.Next(slot)) handed.push_back(job.BlockIn(slot));
    } catch (const std::runtime_error& error) {
      failure = error.what();
    }
    pipeline.Stop();
    std::vector<int> expected;
    // With a failure at block 17, blocks 0 to 16 are expected and the message is "block 17";
    // without one, all 40 are.
    int last = c.stage == Stage::kNone ? kBlocks : c.block;
    for (int block = 0; block < last; ++block) expected.push_back(block);
    EXPECT_EQ(handed, expected) << workers << " workers";
    EXPECT_EQ(failure, c.stage == Stage::kNone ? "" : "block " + std::to_string(c.block))
        << workers << " workers";
    EXPECT_FALSE(job.out_of_order()) << workers << " workers";
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, PipelineFailures,
                         ::testing::Values(FailureCase{"NoFailure", Stage::kNone, 0},
                                           FailureCase{"FirstRead", Stage::kRead, 0},
                                           FailureCase{"LaterRead", Stage::kRead, 17},
                                           FailureCase{"FirstPrepare", Stage::kPrepare, 0},
                                           FailureCase{"LaterPrepare", Stage::kPrepare, 17},
                                           FailureCase{"LaterJoin", Stage::kJoin, 17},
                                           FailureCase{"LastJoin", Stage::kJoin, 39},
                                           FailureCase{"LaterComplete", Stage::kComplete, 17}),
                         [](const auto& case_info) { return case_info.param.name; });

}  // namespace
