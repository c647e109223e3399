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

std::int64_t NowSeconds() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

std::int64_t LocalOffsetAt(std::int64_t instant) {
  // localtime_r need not look at TZ again on every call; tzset makes it, so that the
  // offset is that of the zone in force now.
  tzset();
  const auto seconds = static_cast<time_t>(instant);
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr)
    return 0;
  return local.tm_gmtoff;
}

}  // namespace platform
