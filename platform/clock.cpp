/*
 * Splits one reading of the system clock into local calendar fields.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

LocalTime Now() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  // localtime_r counts years from 1900 and months from 0; 987654321 ns gives 98 hundredths.
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / 10000000),
          local.tm_wday};
}

}  // namespace platform
