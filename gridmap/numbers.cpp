/*
 * Writes a drawing as CSV or JSON, building the whole text in memory and returning it. Csv and
 * Json both walk the sources in order and then the calendar, if there is one; the Append helpers
 * add to the one string they are given, so the order of calls is the order of the output. Names
 * and titles that come from outside go through Utf8Of before they are quoted. Both formats take
 * the days of the calendar from ForEachLogDay and so list the same ones. The inputs that were not
 * drawn appear in the JSON alone.
 */
#include "gridmap/numbers.h"

#include <array>
#include <cstdio>

#include "gridmap/calendar_layout.h"
#include "gridmap/log_calendar.h"
#include "gridmap/outside_text.h"

namespace gridmap {
namespace {

// A field is quoted when it holds a comma, a quote or a line end; a quote inside is
// doubled.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"')
      field += '"';
    field += c;
  }
  return field + "\"";
}

// A marked cell holds 100 as its lower bound and gives "100+", so a reader of the CSV cannot take
// every count for a plain number.
std::string CountText(const Grid& grid, int day, int hour) {
  std::string text = std::to_string(grid.cells[day][hour]);
  return grid.at_least[day][hour] ? text + "+" : text;
}

std::string JsonString(std::string_view outside) {
  std::string out = "\"";
  for (char c : Utf8Of(outside)) {
    // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for control
    // characters; as unsigned they are 0x80 or more and are copied as they are.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

template <typename Numbers>
std::string JsonArray(const Numbers& numbers) {
  std::string out = "[";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0)
      out += ",";
    out += std::to_string(numbers[i]);
  }
  return out + "]";
}

// The items as the elements of a JSON list, one to a line.
template <typename Items, typename AppendItem>
void AppendJsonList(std::string& out, const Items& items, AppendItem&& append_item) {
  out += "[";
  for (size_t i = 0; i < items.size(); ++i) {
    out += i > 0 ? ",\n" : "\n";
    append_item(items[i]);
  }
  out += "]";
}

// Programs that read the JSON compare these keys, so a changed spelling breaks them. They are
// written without escaping and must not need any.
std::string KindKey(Kind kind) {
  switch (kind) {
    case Kind::kForwardingHistory:
      return "forwarding";
    case Kind::kConnectHistory:
      return "connects";
    case Kind::kKwbReport:
      return "kwb";
  }
  return "";
}

void AppendJsonGrid(std::string& out, const Grid& grid) {
  out += "{\"title\":" + JsonString(grid.title) + ",\n\"cells\":[";
  for (int day = 0; day < kDays; ++day) {
    out += day > 0 ? ",\n" : "\n";
    out += JsonArray(grid.cells[day]);
  }
  // The marked cells are listed as [day,hour] pairs, which keeps `cells` purely numeric: [3,14]
  // says that the count in cells[3][14] is only a lower bound.
  out += "],\n\"at_least\":[";
  bool first = true;
  for (int day = 0; day < kDays; ++day) {
    for (int hour = 0; hour < kHours; ++hour) {
      if (!grid.at_least[day][hour])
        continue;
      out += first ? "" : ",";
      out += "[" + std::to_string(day) + "," + std::to_string(hour) + "]";
      first = false;
    }
  }
  out += "],\n\"row_totals\":" + JsonArray(grid.row_totals) +
         ",\n\"column_totals\":" + JsonArray(grid.column_totals) +
         ",\n\"grand_total\":" + std::to_string(grid.grand_total) + "}";
}

void AppendJsonStation(std::string& out, const Station& station) {
  // Empty places of the ranking are left out, so the list can be shorter than the ranking: 8,
  // none, 20 becomes [8,20].
  std::vector<int> ranked;
  for (const std::optional<int>& hour : station.ranking.hours) {
    if (hour)
      ranked.push_back(*hour);
  }
  out += "{\"call_sign\":" + JsonString(station.call_sign) +
         ",\"days\":" + JsonArray(station.days) + ",\"hours\":" + JsonArray(station.hours) +
         ",\"weekdays\":" + JsonArray(station.weekdays) + ",\"ranked_hours\":" + JsonArray(ranked) +
         "}";
}

void AppendJsonConnects(std::string& out, const Connects& connects) {
  // Starts with a comma because it continues the object that AppendJsonSource has left open after
  // its grids.
  out += ",\n\"weekday_totals\":{";
  for (size_t day = 0; day < common::kWeekDays; ++day) {
    out += day > 0 ? "," : "";
    out += "\"" + std::string(kWeekdayNames[day]) +
           "\":" + std::to_string(connects.weekday_totals[day]);
  }
  out += "},\n\"stations\":";
  AppendJsonList(out, connects.stations,
                 [&](const Station& station) { AppendJsonStation(out, station); });
}

void AppendJsonSource(std::string& out, const Source& source) {
  out += "{\"file\":" + JsonString(source.name) + ",\"kind\":\"" + KindKey(source.kind) + "\",";
  // The same field, `detail`, goes out under a name that suits the kind: a range for a kwb report,
  // a stamp for the histories.
  out += source.kind == Kind::kKwbReport ? "\"range\":" : "\"stamp\":";
  out += JsonString(source.detail) + ",\n\"grids\":";
  AppendJsonList(out, source.grids, [&](const Grid& grid) { AppendJsonGrid(out, grid); });
  if (source.connects)
    AppendJsonConnects(out, *source.connects);
  out += "}";
}

// The days that the page draws, in order, with their counts of the kind.
template <typename DayFn>
void ForEachLogDay(const LogCalendar& calendar, CalendarKind kind, DayFn&& day_count) {
  for (const CalendarPeriod& period : CalendarPeriods(calendar, kind, 6)) {
    for (const auto& week : period.cells) {
      for (const CalendarCell& cell : week) {
        // Only the mark decides, not the count, so a marked day with a count of zero is passed on
        // too.
        if (cell.in_log)
          day_count(cell.day, cell.count);
      }
    }
  }
}

// Fits the calendar into the five columns of the grid rows. A row by date leaves the hour empty,
// and a row by weekday has the weekday's name in the day column. Lines without a usable date are
// not reported here; the JSON gives them as "undated".
void AppendCalendarRows(std::string& out, const LogCalendar& calendar) {
  const std::string file = CsvField(Utf8Of(calendar.name));
  for (int index = 0; index < kCalendarKinds; ++index) {
    const auto kind = static_cast<CalendarKind>(index);
    const std::string title = kCalendarTitles[kind];
    ForEachLogDay(calendar, kind, [&](std::int32_t day, Count count) {
      out += file + "," + CsvField(title + " by date") + "," + DateText(day) + ",," +
             std::to_string(count) + "\r\n";
    });
    const std::string prefix = file + "," + CsvField(title + " by weekday and hour") + ",";
    for (size_t weekday = 0; weekday < common::kWeekDays; ++weekday) {
      for (size_t hour = 0; hour < kHours; ++hour) {
        out += prefix + kWeekdayNames[weekday] + "," + std::to_string(hour) + "," +
               std::to_string(calendar.weekday_hours[kind][weekday][hour]) + "\r\n";
      }
    }
  }
}

void AppendJsonCalendar(std::string& out, const LogCalendar& calendar) {
  out += ",\n\"log\":{\"file\":" + JsonString(calendar.name);
  // An empty table has no first or last entry to read, so both dates are left out then. The table
  // is ordered by day number, which makes its ends the earliest and the latest date.
  if (!calendar.days.empty()) {
    out += ",\"first_date\":\"" + DateText(calendar.days.begin()->first) + "\",\"last_date\":\"" +
           DateText(calendar.days.rbegin()->first) + "\"";
  }
  out += ",\n\"kinds\":[";
  for (int index = 0; index < kCalendarKinds; ++index) {
    const auto kind = static_cast<CalendarKind>(index);
    const CalendarSummary summary = SummaryOf(calendar, kind);
    out += index > 0 ? ",\n" : "\n";
    out += "{\"kind\":\"" + std::string(kCalendarKeys[kind]) + "\",\"title\":\"" +
           kCalendarTitles[kind] + "\",\"total\":" + std::to_string(summary.total) +
           ",\"undated\":" + std::to_string(summary.undated) + ",\n\"days\":{";
    // The days arrive through a callback without an index, so a flag tells whether a comma is due.
    bool first = true;
    ForEachLogDay(calendar, kind, [&](std::int32_t day, Count count) {
      out += first ? "\"" : ",\"";
      out += DateText(day) + "\":" + std::to_string(count);
      first = false;
    });
    out += "},\n\"weekday_hours\":[";
    for (size_t weekday = 0; weekday < common::kWeekDays; ++weekday) {
      out += weekday > 0 ? "," : "";
      out += JsonArray(calendar.weekday_hours[kind][weekday]);
    }
    out += "]}";
  }
  out += "]}";
}

}  // namespace

std::string Csv(const Drawing& drawing) {
  std::string out = "source,grid,day,hour,count\r\n";
  for (const Source& source : drawing.sources) {
    const std::string file = CsvField(Utf8Of(source.name));
    for (const Grid& grid : source.grids) {
      // The quoted file and title are the same for all rows of a grid and are worked out once,
      // ahead of its 32 * 24 = 768 rows.
      const std::string prefix = file + "," + CsvField(Utf8Of(grid.title)) + ",";
      for (int day = 0; day < kDays; ++day) {
        for (int hour = 0; hour < kHours; ++hour) {
          out += prefix + std::to_string(day) + "," + std::to_string(hour) + "," +
                 CountText(grid, day, hour) + "\r\n";
        }
      }
    }
  }
  if (drawing.calendar)
    AppendCalendarRows(out, *drawing.calendar);
  return out;
}

// "log" is there only with a calendar, while "not_drawn" is always written, as an empty list when
// every input was drawn.
std::string Json(const Drawing& drawing, std::string_view made_at) {
  std::string out = "{\"made\":" + JsonString(made_at) + ",\n\"sources\":";
  AppendJsonList(out, drawing.sources,
                 [&](const Source& source) { AppendJsonSource(out, source); });
  if (drawing.calendar)
    AppendJsonCalendar(out, *drawing.calendar);
  out += ",\n\"not_drawn\":";
  AppendJsonList(out, drawing.not_drawn, [&](const BadInput& bad) {
    out += "{\"file\":" + JsonString(bad.file) + ",\"reason\":" + JsonString(bad.reason) + "}";
  });
  return out + "}\n";
}

}  // namespace gridmap
