/*
 * Takes the hour from the clock once, so the printed line and the returned code always agree.
 */
#include "hourlvl/hourlvl.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/console.h"

namespace hourlvl {

int Run(const std::vector<std::string>&) {
  int hour = platform::Now().hour;
  char text[16];
  std::snprintf(text, sizeof text, "HOUR IS %02d", hour);
  platform::Console().Line(text);
  return hour;
}

}  // namespace hourlvl
