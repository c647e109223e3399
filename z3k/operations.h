// The four operations of z3k. Each reads its input and output locations from the
// RunState, shows its progress through the Ui, closes what it opened, and returns how it
// ended, for the Ui to report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "z3k/run_state.h"
#include "z3k/ui.h"

namespace z3k {

// Turns `InputDir` + `InputName` into the encoded text NAME.Z3K in `OutputDir`.
Result EncodeFile(RunState& state, Ui& ui);
// Recreates the file that an encoded text carries, under the name in its header.
Result DecodeFile(RunState& state, Ui& ui);
// Cuts an encoded text into pieces NAME.001, NAME.002, ... of a chosen size.
Result SplitFile(RunState& state, Ui& ui);
// Joins the pieces NAME.001, NAME.002, ... into the encoded text again.
Result CombinePieces(RunState& state, Ui& ui);

// The longest name that a header may carry: with it every header and end line stays
// within the 128 characters that the readers take in.
constexpr size_t kMaxHeaderName = 78;
inline Result CheckHeaderName(const std::string& name) {
  if (name.size() <= kMaxHeaderName)
    return Result::Done();
  return Result::Failed("Error - name \"" + name + "\" is longer than " +
                        std::to_string(kMaxHeaderName) + " characters");
}

// The most that the 32-bit count of an encoded text can hold, and the largest file whose
// text is sure to stay within it.
constexpr std::uint64_t kMaxCount = 0xFFFFFFFFu;
constexpr std::uint64_t WorstCaseCount(std::uint64_t file_size) {
  std::uint64_t chars = file_size * 8 / 6 + 2;  // every character carries 6 bits or more
  return chars + 2 * ((chars + 70) / 71);
}
constexpr std::uint64_t LargestEncodableSize() {
  std::uint64_t low = 0, high = kMaxCount;
  while (low < high) {
    std::uint64_t middle = (low + high + 1) / 2;
    if (WorstCaseCount(middle) <= kMaxCount) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}
constexpr std::uint64_t kMaxEncodableSize = LargestEncodableSize();

}  // namespace z3k
