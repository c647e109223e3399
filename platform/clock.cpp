#include "platform/clock.h"

#include <ctime>

namespace platform {

namespace {

LocalTime FromParts(const struct tm& local, const struct timespec& now) {
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / 10000000),
          local.tm_wday};
}

}  // namespace

ZonedTime NowWithOffset() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  return {FromParts(local, now), static_cast<int>(local.tm_gmtoff / 60)};
}

LocalTime Now() {
  return NowWithOffset().local;
}

}  // namespace platform
