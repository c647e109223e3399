/*
 * Turns the age parameter into a limit and a file's date into an age, and formats the console line
 * for a file. Ages are differences of day numbers on a calendar of 31-day months, not true day
 * counts.
 */
#include "q7ftool/message_age.h"

#include <cstdio>

#include "platform/whole_number.h"

namespace q7ftool {
namespace {

constexpr std::int32_t kDaysPerMonth = 31;
constexpr std::int32_t kDaysPerYear = 12 * kDaysPerMonth;

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::optional<std::int32_t> WholeNumber(std::string_view text) {
  // Blanks may stand before the number, nowhere else.
  size_t pos = text.find_first_not_of(' ');
  // Empty or all-blank text ends here; substr would throw on npos.
  if (pos == std::string_view::npos)
    return std::nullopt;
  return platform::ParseWholeNumber(text.substr(pos));
}

std::optional<std::int32_t> AgeLimitFromArgs(const std::vector<std::string>& args) {
  return args.size() == 1 ? WholeNumber(args[0]) : kDefaultAgeLimit;
}

std::int32_t DayNumber(int year, int month, int day) {
  return kDaysPerYear * year + kDaysPerMonth * month + day;
}

// From 31 December to 1 January gives 1, but from 28 February to 1 March gives 94 - 90 = 4. A
// stamp later than today gives a negative age.
std::int32_t AgeInDays(const platform::DosDateTime& stamp, const platform::LocalTime& today) {
  return DayNumber(today.year, today.month, today.day) -
         DayNumber(stamp.year, stamp.month, stamp.day);
}

std::string StampLine(std::string_view name, const platform::DirEntry& entry) {
  const platform::DosDateTime& t = entry.stamp;
  return std::string(name) + " Time/Date is " + TwoDigits(t.hour) + ":" + TwoDigits(t.minute) +
         ":" + TwoDigits(t.second) + "  " + std::to_string(t.month) + "/" + std::to_string(t.day) +
         "/" + std::to_string(t.year) + "  " + std::to_string(entry.attributes);
}

}  // namespace q7ftool
