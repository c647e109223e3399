#include "gridmap/scale.h"

#include <array>

namespace gridmap {
namespace {

// Light yellow-green to dark violet, as the page's style sheet has them. The lightest
// step stays well darker than the white of an empty cell, so that one count never passes
// for none.
constexpr std::array<int, kScaleLevels + 1> kTerminalColours = {255, 148, 77, 35, 30,
                                                                31,  24,  61, 54, 53};

}  // namespace

int Level(Count count, Count largest) {
  if (count <= 0 || largest <= 0)
    return 0;
  if (count >= largest)
    return kScaleLevels;
  // The level whose share of the largest count holds this one: ceil(count * 9 / largest).
  return static_cast<int>((count * kScaleLevels + largest - 1) / largest);
}

int LevelTerminalColour(int level) {
  return kTerminalColours[static_cast<size_t>(level)];
}

std::vector<LevelRange> LevelRanges(Count largest) {
  std::vector<LevelRange> ranges;
  if (largest <= 0)
    return ranges;
  for (int level = 1; level <= kScaleLevels; ++level) {
    // The counts c with (level - 1) * largest < c * 9 <= level * largest.
    const Count first = (level - 1) * largest / kScaleLevels + 1;
    const Count last = level * largest / kScaleLevels;
    if (first <= last)
      ranges.push_back({level, first, last});
  }
  return ranges;
}

}  // namespace gridmap
