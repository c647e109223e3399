// The age of a message file in days, the age limit it is measured against, and the
// console line that shows a file's time stamp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dir_search.h"

namespace q7ftool {

inline constexpr std::int32_t kDefaultAgeLimit = 30;

// A decimal whole number, leading blanks and a sign allowed; none for text that is not one
// (trailing characters included) and for a number beyond the signed 32-bit range.
std::optional<std::int32_t> WholeNumber(std::string_view text);

// The limit in days: the one parameter when exactly one is given, else 30. None when the one
// parameter is not a whole number: taken as 0, as it once was, it would have every file
// dated before today erased.
std::optional<std::int32_t> AgeLimitFromArgs(const std::vector<std::string>& args);

// Every month counts as 31 days and every year as twelve such months, so that the
// difference of two day numbers is a date's age also across the end of a year.
std::int32_t DayNumber(int year, int month, int day);

std::int32_t AgeInDays(const platform::DosDateTime& stamp, const platform::LocalTime& today);

// "<name> Time/Date is hh:mm:ss  m/d/yyyy  <attribute byte>".
std::string StampLine(std::string_view name, const platform::DirEntry& entry);

}  // namespace q7ftool
