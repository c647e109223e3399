#include "z3k/ui.h"

namespace z3k {

void ProgressCounter::Add(std::uint64_t units) {
  if (step_ == 0) {
    for (std::uint64_t i = 0; i < units; ++i) ui_.ShowMessage(MsgKind::kMsgTick, {});
    return;
  }
  // Called for every line of a large text: a mark is rare, a division is not cheap.
  counter_ += units;
  while (counter_ >= step_) {
    counter_ -= step_;
    ui_.ShowMessage(MsgKind::kMsgTick, {});
  }
}

void ProgressCounter::AddOnce(std::uint64_t units) {
  counter_ += units;
  if (counter_ >= step_) {
    counter_ = 0;
    ui_.ShowMessage(MsgKind::kMsgTick, {});
  }
}

}  // namespace z3k
