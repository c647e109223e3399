// The dates of the batch's runs: the names of its dated folders and logs, their age, and
// the time stamps of its records.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace daily {

// "2026-12-31": the name of a run's dated folder (and, with ".log", of its run log).
std::string DateName(const platform::LocalTime& time);

// The day a dated name stands for; nothing for any other name (also for a date that no
// calendar has, such as 2026-02-30).
std::optional<std::chrono::sys_days> DayOfName(std::string_view name);

// True when a folder or log of `day` is past keeping on `today`: the `keep_days` days up
// to today, today included, are kept.
bool PastKeeping(std::chrono::sys_days day, std::chrono::sys_days today, int keep_days);

// "2026-12-31T02:10:00+01:00": ISO 8601 local time with its offset from UTC.
std::string IsoStamp(const platform::ZonedTime& time);

}  // namespace daily
