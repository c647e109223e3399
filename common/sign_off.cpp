/*
 * Sends the fixed closing text to the platform's screen as one line.
 */
#include "common/sign_off.h"

#include "platform/console.h"

namespace common {

void PrintSignOff() {
  platform::Screen().Line(kSignOff);
}

}  // namespace common
