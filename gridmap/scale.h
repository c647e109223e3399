// The colour scale of the heat maps: zero apart, then nine steps from light to dark along
// a ramp whose lightness falls steadily, so that it reads in grey and for colour-blind
// readers alike.
#pragma once

#include <string_view>
#include <vector>

#include "gridmap/station_map.h"

namespace gridmap {

constexpr int kScaleLevels = 9;

// 0 for a count of zero or below; 1 to kScaleLevels for 1 to `largest`, in equal steps.
int Level(Count count, Count largest);

// The colour of a level among the terminal's 256 colours (level 0 is white).
int LevelTerminalColour(int level);

// The counts that each level stands for under `largest`; levels that no count reaches
// (a small largest count) are left out.
struct LevelRange {
  int level;
  Count first;
  Count last;
};
std::vector<LevelRange> LevelRanges(Count largest);

}  // namespace gridmap
