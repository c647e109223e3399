/*
 * Turns a log's per-day counts into what a calendar drawing needs: week columns, month labels, a
 * line of summary text and weekday-by-hour totals. CalendarPeriods takes the busiest count of the
 * kind from SummaryOf, then walks forward a period at a time, clipped to the log's first and last
 * dates. MonthLabels works on a period made that way, SummaryText on the result of SummaryOf. No
 * function keeps state between calls.
 */
#include "gridmap/calendar_layout.h"

#include <algorithm>

#include "gridmap/log_calendar.h"
#include "gridmap/scale.h"

namespace gridmap {

std::vector<CalendarPeriod> CalendarPeriods(const LogCalendar& calendar, CalendarKind kind,
                                            int months) {
  std::vector<CalendarPeriod> periods;
  if (calendar.days.empty())
    return periods;
  const std::int32_t first = calendar.days.begin()->first;
  const std::int32_t last = calendar.days.rbegin()->first;
  // Taken over the whole log, so that a count has the same level in whichever period it falls.
  const Count largest = SummaryOf(calendar, kind).busiest_count;
  const Date first_date = DateOfDay(first);
  // Rounds the month down to the start of its period: with 6 months, August gives (8 - 1) / 6 * 6
  // + 1 = 7, July. The single wrap by 12 below is enough only while `months` is at most 12.
  Date start{first_date.year, (first_date.month - 1) / months * months + 1, 1};
  while (DayNumber(start) <= last) {
    Date next = start;
    next.month += months;
    if (next.month > 12) {
      next.month -= 12;
      ++next.year;
    }
    const std::int32_t begin = std::max(first, DayNumber(start));
    const std::int32_t end = std::min(last, DayNumber(next) - 1);
    // A period without a dated line is left out: a damaged stamp years away from the
    // rest adds its own day, not the years between.
    const auto first_in_period = calendar.days.lower_bound(begin);
    if (first_in_period == calendar.days.end() || first_in_period->first > end) {
      start = next;
      continue;
    }
    CalendarPeriod period{start.year, start.month, 0, {}};
    // Columns from the Sunday on or before the period's first day in the log.
    const std::int32_t sunday = begin - WeekdayOfDay(begin);
    // With `begin` a Wednesday and `end` nine days later, end - sunday is 12, and 12 / 7 + 1 makes
    // two columns.
    period.weeks = (end - sunday) / 7 + 1;
    period.cells.resize(static_cast<size_t>(period.weeks));
    for (int week = 0; week < period.weeks; ++week) {
      for (size_t weekday = 0; weekday < common::kWeekDays; ++weekday) {
        CalendarCell& cell = period.cells[static_cast<size_t>(week)][weekday];
        cell.day = sunday + week * 7 + static_cast<std::int32_t>(weekday);
        cell.in_log = cell.day >= begin && cell.day <= end;
        // Not limited to `in_log`: a cell in the first or last week can carry the count of a day
        // in the neighbouring period, and only `in_log` tells it apart.
        if (const auto found = calendar.days.find(cell.day); found != calendar.days.end())
          cell.count = found->second[kind];
        cell.level = Level(cell.count, largest);
      }
    }
    periods.push_back(std::move(period));
    start = next;
  }
  return periods;
}

std::vector<MonthLabel> MonthLabels(const CalendarPeriod& period) {
  std::vector<MonthLabel> labels;
  for (int week = 0; week < period.weeks; ++week) {
    for (const CalendarCell& cell : period.cells[static_cast<size_t>(week)]) {
      const Date date = DateOfDay(cell.day);
      const bool first_in_log = cell.in_log && labels.empty();
      if (cell.in_log && (date.day == 1 || first_in_log)) {
        // A label in week 0 and a month beginning in week 2 are 2 apart, so the earlier one goes.
        // Firsts of successive months are at least 28 days, four columns, apart.
        if (!labels.empty() && week - labels.back().week < 4)
          labels.pop_back();  // the month before has too few weeks here for its name
        labels.push_back({week, date.month});
        break;
      }
    }
  }
  return labels;
}

CalendarSummary SummaryOf(const LogCalendar& calendar, CalendarKind kind) {
  CalendarSummary summary;
  summary.undated = calendar.undated[kind];
  for (const auto& [day, counts] : calendar.days) {
    const Count count = counts[kind];
    summary.total += count;
    summary.days_with_lines += count > 0;
    // Strictly greater, so the earliest of equally busy days is kept.
    if (count > summary.busiest_count) {
      summary.busiest_count = count;
      summary.busiest_day = day;
    }
  }
  return summary;
}

std::string SummaryText(const CalendarSummary& summary) {
  std::string text = std::to_string(summary.total) + " on " +
                     std::to_string(summary.days_with_lines) +
                     (summary.days_with_lines == 1 ? " day" : " days");
  // With no counted day `busiest_day` is still its default 0, which is no date to show.
  if (summary.busiest_count > 0) {
    text += "; busiest " + DateText(summary.busiest_day) + " (" +
            std::to_string(summary.busiest_count) + ")";
  }
  if (summary.undated > 0)
    text += "; " + std::to_string(summary.undated) + " without a usable date";
  return text;
}

// Adds each count to its row, its column and the grand total, so the three agree; `largest` is the
// largest single cell, not a row or column sum.
WeekdayHourTotals TotalsOf(const WeekdayHours& cells) {
  WeekdayHourTotals totals;
  for (size_t weekday = 0; weekday < cells.size(); ++weekday) {
    for (size_t hour = 0; hour < kHours; ++hour) {
      const Count count = cells[weekday][hour];
      totals.rows[weekday] += count;
      totals.columns[hour] += count;
      totals.grand += count;
      totals.largest = std::max(totals.largest, count);
    }
  }
  return totals;
}

}  // namespace gridmap
