#include "check/stamps.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <optional>

namespace {

// The zone of the process for one test, put back afterwards.
class InZone {
 public:
  explicit InZone(const char* zone) {
    if (const char* old = getenv("TZ"))
      old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

std::int64_t Utc(int year, int month, int day, int hour, int minute) {
  return check::SecondsAsUtc({year, month, day, hour, minute, 0});
}

// 02:30 on 25 October 2026 in Berlin came twice: at 00:30 UTC (summer time) and at 01:30.
TEST(LocalInstant, TheRepeatedHourReadsAsItsLaterInstantUnlessThatIsStillToCome) {
  if (access("/usr/share/zoneinfo/Europe/Berlin", R_OK) != 0)
    GTEST_SKIP() << "the time zones are not installed (Debian package tzdata)";
  InZone berlin("Europe/Berlin");
  const check::WallTime stamp{2026, 10, 25, 2, 30, 0};
  EXPECT_EQ(check::LocalInstant(stamp, Utc(2026, 10, 25, 3, 0)), Utc(2026, 10, 25, 1, 30));
  EXPECT_EQ(check::LocalInstant(stamp, Utc(2026, 10, 25, 1, 0)), Utc(2026, 10, 25, 0, 30));
  // The skipped hour of 29 March reads with the winter offset; the rest of the year with
  // the one in force.
  const std::int64_t now = Utc(2026, 12, 31, 0, 0);
  EXPECT_EQ(check::LocalInstant({2026, 3, 29, 2, 30, 0}, now), Utc(2026, 3, 29, 1, 30));
  EXPECT_EQ(check::LocalInstant({2026, 7, 1, 12, 0, 0}, now), Utc(2026, 7, 1, 10, 0));
  EXPECT_EQ(check::LocalInstant({2026, 12, 1, 12, 0, 0}, now), Utc(2026, 12, 1, 11, 0));
}

TEST(IsoInstant, OffsetsInEveryForm) {
  const std::int64_t utc = Utc(2026, 12, 31, 1, 10);
  for (const char* text : {"2026-12-31T02:10:00+01:00", "2026-12-31T02:10:00+0100",
                           "2026-12-31T01:10:00Z", "2026-12-30T23:40:00-01:30"}) {
    EXPECT_EQ(check::IsoInstant(text), utc) << text;
  }
  for (const char* text :
       {"2026-12-31T02:10:00", "2026-12-31 02:10:00+01:00", "2026-02-30T02:10:00Z",
        "2026-12-31T02:10:00+1:00", "2026-12-31T02:10:00+01:00x", "2026-12-31T25:10:00Z"}) {
    EXPECT_EQ(check::IsoInstant(text), std::nullopt) << text;
  }
}

}  // namespace
