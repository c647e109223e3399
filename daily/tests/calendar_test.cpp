// Dated names, their age, and the time stamps of the records.
#include "daily/calendar.h"

#include <gtest/gtest.h>

namespace daily {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

TEST(Calendar, TakesOnlyRealDatesAsDatedNames) {
  EXPECT_EQ(DayOfName("2024-02-29"), sys_days{2024y / 2 / 29});
  for (const char* name : {"2026-02-29", "2026-13-01", "2026-1-01", "2026-01-01.old", "latest",
                           "log", "20260101", "2026-0a-01", "+026-01-01"})
    EXPECT_FALSE(DayOfName(name)) << name;
}

TEST(Calendar, KeepsExactlyTheLastKeepDays) {
  const sys_days today{2027y / 1 / 3};
  EXPECT_FALSE(PastKeeping(today, today, 1));
  EXPECT_TRUE(PastKeeping(today - std::chrono::days{1}, today, 1));
  EXPECT_FALSE(PastKeeping(sys_days{2026y / 12 / 30}, today, 5));
  EXPECT_TRUE(PastKeeping(sys_days{2026y / 12 / 29}, today, 5));
  // A folder dated after today (a clock set back) is kept.
  EXPECT_FALSE(PastKeeping(today + std::chrono::days{3}, today, 5));
}

TEST(Calendar, StampsLocalTimeWithItsOffset) {
  const platform::LocalTime t{2026, 12, 31, 2, 10, 4, 0, 4};
  EXPECT_EQ(IsoStamp({t, 60}), "2026-12-31T02:10:04+01:00");
  EXPECT_EQ(IsoStamp({t, -210}), "2026-12-31T02:10:04-03:30");
  EXPECT_EQ(IsoStamp({t, 0}), "2026-12-31T02:10:04+00:00");
  EXPECT_EQ(DateName(t), "2026-12-31");
}

}  // namespace
}  // namespace daily
