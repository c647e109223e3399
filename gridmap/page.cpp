/*
 * Builds the whole heat-map page as one string of XHTML. Page writes the head with the style
 * sheet, the list of inputs, the sections of each source in turn and last the calendars of the
 * log. The section builders append to that one string, so the order of the calls is the order of
 * the document. A cell carries no colour itself: its level becomes a class, c0 to c9, which the
 * style sheet colours for a light or a dark screen. Text from files must pass through XmlText
 * before it reaches the low-level helpers, which append what they are given unescaped.
 */
#include "gridmap/page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <type_traits>

#include "common/log_line.h"
#include "gridmap/calendar_layout.h"
#include "gridmap/log_calendar.h"
#include "gridmap/outside_text.h"
#include "gridmap/scale.h"
#include "platform/cp437.h"

namespace gridmap {
namespace {

// XmlText writes this character where the text holds a control character or one of the two
// noncharacters that XML does not admit.
constexpr char32_t kReplacement = 0xFFFD;

// The grid's drawing, in SVG units: a column of row labels, 24 cells of an hour each,
// the row totals on the right and the column totals below. The rows are tall enough
// for the phone's larger labels, one to a row.
constexpr int kLabelWidth = 34;
constexpr int kHeaderHeight = 20;
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 20;
// With 24 hours this is 34 + 24 * 24 = 610 units, the right edge of the last cell.
constexpr int kCellsRight = kLabelWidth + kHours * kCellWidth;
// The 62 units beside the cells hold the row totals, which are right-aligned 4 units short of the
// edge, at 672 - 4 = 668.
constexpr int kGridWidth = kCellsRight + 62;
// The totals have their baseline 14 units below the cells. The style sheet moves the even hours
// down by another 12, or by 25 on the phone, so the lowest baseline lies at 39 and has to stay
// within this height.
constexpr int kTotalsHeight = 54;  // room for two staggered lines of the phone's labels
// The width of a digit of the grid's labels (9 units high) with some room to spare.
constexpr int kDigitWidth = 5;

// The calendar: squares of 12 with a gap of 2, the weekday names on the left and the
// months above.
constexpr int kDayPitch = 14;
constexpr int kCalendarLabelWidth = 30;
constexpr int kCalendarHeader = 16;

// The station strips: 24 narrow cells.
constexpr int kStripCellWidth = 10;
constexpr int kStripHeight = 16;

// The style sheet: light by default, dark where the reader's system asks for it (on the
// screen only: a page prints light), and one for paper. The dark style turns the colour
// scale round, so that the busiest cell is the brightest there, as the darkest would be
// lost on a dark background.
constexpr std::string_view kStyle = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#1b1b1b;background:#fff;margin:0 auto;max-width:960px;padding:0 16px 32px;line-height:1.4}
h1{font-size:1.6em;margin:.8em 0 .2em}
h2{font-size:1.2em;margin:0 0 .2em}
h3{font-size:1em;margin:.8em 0 .2em}
code{font-family:ui-monospace,"DejaVu Sans Mono",monospace;font-size:.95em}
.made,.source,.sum,.scale{margin:.2em 0;color:#444}
.scale{font-size:.9em}
ul.files{margin:.3em 0 1em;padding-left:1.2em}
section{margin:1.6em 0;break-inside:avoid;page-break-inside:avoid}
svg{display:block;max-width:100%;height:auto}
svg text{font-family:system-ui,sans-serif;fill:#1b1b1b}
svg.grid{width:100%;max-width:760px}
ul.legend{list-style:none;padding:0;margin:.4em 0;display:flex;flex-wrap:wrap;gap:2px 14px;font-size:.8em}
ul.legend li{display:flex;align-items:center;gap:4px}
.c0{fill:#fff;stroke:#b4b4b4;stroke-width:.7}
.c1{fill:#b5de2b}.c2{fill:#6ece58}.c3{fill:#35b779}.c4{fill:#1f9e89}.c5{fill:#26828e}
.c6{fill:#31688e}.c7{fill:#3e4989}.c8{fill:#482878}.c9{fill:#440154}
.dim{fill:#666}
svg text.on-dark{fill:#fff}
.stagger :is(.column-total[data-hour="0"],.column-total[data-hour="2"],.column-total[data-hour="4"],.column-total[data-hour="6"],.column-total[data-hour="8"],.column-total[data-hour="10"],.column-total[data-hour="12"],.column-total[data-hour="14"],.column-total[data-hour="16"],.column-total[data-hour="18"],.column-total[data-hour="20"],.column-total[data-hour="22"]){transform:translateY(12px)}
.periods{display:flex;flex-wrap:wrap;gap:4px 24px}
svg.calendar{flex:0 1 auto}
table.stations{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
.stations th,.stations td{padding:3px 6px;border-bottom:1px solid #e2e2e2;text-align:right;vertical-align:middle}
.stations th[scope=row],.stations thead th:first-child{text-align:left;white-space:pre}
.stations td.strip{width:45%;min-width:160px}
.stations svg.strip{width:100%}
.strip .hours{display:none}
@media (max-width:640px){
body{padding:0 8px 24px}
h1{font-size:1.3em}
.stations thead{display:none}
.stations tr{display:grid;grid-template-columns:repeat(4,1fr);border-bottom:1px solid #ccc;padding:4px 0}
.stations th,.stations td{border:0;padding:1px 4px;text-align:left}
.stations th[scope=row]{grid-column:1/-1;font-weight:bold}
.stations td.wd::before{content:attr(data-label) " ";color:#666}
.stations td.strip{grid-column:1/-1;width:auto;min-width:0;padding-bottom:16px}
.stations svg.strip{overflow:visible}
.strip .hours{display:inline}
svg.grid text{font-size:21px}
svg.grid text.hour.odd,svg.grid text.dim.corner{display:none}
svg.grid :is(.column-total[data-hour="0"],.column-total[data-hour="2"],.column-total[data-hour="4"],.column-total[data-hour="6"],.column-total[data-hour="8"],.column-total[data-hour="10"],.column-total[data-hour="12"],.column-total[data-hour="14"],.column-total[data-hour="16"],.column-total[data-hour="18"],.column-total[data-hour="20"],.column-total[data-hour="22"]){transform:translateY(25px)}
}
@media screen and (prefers-color-scheme:dark){
body{color:#e6e6e6;background:#121212}
a{color:#9ecbff}
.made,.source,.sum,.scale{color:#b8b8b8}
svg text{fill:#e6e6e6}
.dim{fill:#a0a0a0}
.c0{fill:#1c1c1c;stroke:#5a5a5a}
.c1{fill:#482878}.c2{fill:#3e4989}.c3{fill:#31688e}.c4{fill:#26828e}.c5{fill:#1f9e89}
.c6{fill:#35b779}.c7{fill:#6ece58}.c8{fill:#b5de2b}.c9{fill:#fde725}
svg.strip text{fill:#fff}
svg text.on-dark,svg.strip text.on-dark{fill:#121212}
.stations th,.stations td{border-bottom-color:#333}
.stations tr{border-bottom-color:#444}
}
@media print{
body{max-width:none;padding:0;font-size:10pt}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
svg.grid{max-width:17cm}
h2{break-after:avoid}
}
)";

// Appends pieces of text and whole numbers in turn. A page holds some thousands of
// cells: building each of them from temporary strings would cost more than the rest of
// the run.
void AppendPiece(std::string& out, std::string_view text) {
  out.append(text);
}

// Limited to integral types so that string literals go to the overload for text. A char is
// integral too and would come out as its number, so single characters must be passed as strings.
template <typename Number>
requires std::is_integral_v<Number>
void AppendPiece(std::string& out, Number number) {
  // The longest 64-bit value takes 20 characters with its sign, so the buffer cannot run out and
  // the error code needs no check. to_chars writes no terminating null, hence the append by
  // length.
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, end.ptr);
}

// The fold over the comma operator appends the pieces strictly from left to right. Nothing is
// escaped on the way.
template <typename... Pieces>
void Put(std::string& out, const Pieces&... pieces) {
  (AppendPiece(out, pieces), ...);
}

// "09:00-09:59"
std::string_view HourSpan(int hour) {
  // Built on the first call and kept until the program ends, so the views handed out stay valid
  // after the return. The hour is used as an index without a check and must lie between 0 and
  // kHours - 1.
  static const std::array<std::string, kHours> kSpans = [] {
    std::array<std::string, kHours> spans;
    for (int h = 0; h < kHours; ++h) {
      const std::string hh = (h < 10 ? "0" : "") + std::to_string(h);
      spans[static_cast<size_t>(h)] = hh + ":00-" + hh + ":59";
    }
    return spans;
  }();
  return kSpans[static_cast<size_t>(hour)];
}

// Both `text` and `extra` go in as they are: the text must already be escaped, and `extra` must be
// one or more complete attributes. `y` is the baseline of the text, not its top.
void AppendText(std::string& out, int x, int y, std::string_view anchor, std::string_view text,
                std::string_view extra = {}) {
  Put(out, "<text x=\"", x, "\" y=\"", y, "\" text-anchor=\"", anchor, "\"");
  if (!extra.empty())
    Put(out, " ", extra);
  Put(out, ">", text, "</text>");
}

// One row of a grid as drawn: its label, the attribute and the words that name it in
// each cell, and its counts.
struct HourRow {
  // The label, the attribute and the name are written unescaped. Both builders of rows make them
  // from day numbers or the fixed weekday names, which hold no markup characters.
  std::string label;
  std::string attribute;  // `data-day="5"`
  std::string name;       // "day 5"
  // Borrowed, like `at_least`, from the counts being drawn, which must outlive the row.
  const std::array<Count, kHours>* cells;
  const std::array<bool, kHours>* at_least;  // nullptr: every count is exact
  // Drawn as given and not summed from the cells, since a cell that holds only a lower bound would
  // make such a sum too low.
  Count total;
};

// The common form of the day grid and the weekday grid, so that AppendHourRowsSvg can draw both.
// The title must already be escaped, and the column totals are borrowed like the cells of the
// rows.
struct HourRows {
  std::string title;  // says what runs down and across
  std::vector<HourRow> rows;
  const std::array<Count, kHours>* column_totals;
  Count grand_total;
  // The top of the colour scale: a cell with this count gets level 9.
  Count largest;
};

// The cell is one unit smaller than its pitch each way, which leaves a gap between neighbours. A
// count that is only a lower bound goes into data-count-min instead of data-count, so that a
// reader of the attributes cannot take it for exact. For example, hour 9 starts at x = 34 + 9 * 24
// = 250, and a count of 5 under a largest of 40 gets (5 * 9 + 39) / 40 = 2, class c2.
void AppendCell(std::string& out, const HourRow& row, int y, int hour, Count largest) {
  const Count count = (*row.cells)[hour];
  const bool at_least = row.at_least && (*row.at_least)[hour];
  Put(out, "<rect x=\"", kLabelWidth + hour * kCellWidth, "\" y=\"", y, "\" width=\"23\" height=\"",
      kCellHeight - 1, "\" class=\"c", Level(count, largest), "\" ", row.attribute, " data-hour=\"",
      hour, at_least ? "\" data-count-min=\"" : "\" data-count=\"", count, "\"><title>", row.name,
      ", ", HourSpan(hour), ": ", count, at_least ? " or more" : "", "</title></rect>\n");
}

// The column totals go on one line where the widest of them fits its cell; otherwise
// odd hours take the first line and even hours the second, so that wide totals of
// neighbouring hours never run into each other. The phone's style staggers them always
// (its labels are larger).
bool ColumnTotalsFitOneLine(const std::array<Count, kHours>& totals) {
  // The width is judged by the number of characters: four digits take 4 * 5 = 20 of the 22 units
  // allowed and fit, five take 25 and make the totals stagger.
  size_t widest = 0;
  for (Count total : totals) widest = std::max(widest, std::to_string(total).size());
  return static_cast<int>(widest) * kDigitWidth <= kCellWidth - 2;
}

// The height follows from the number of rows: 31 days give 20 + 31 * 20 = 640 for the bottom of
// the cells and 694 in all, seven weekdays give 160 and 214. The title and the row labels are
// appended unescaped.
void AppendHourRowsSvg(std::string& out, const HourRows& grid) {
  const int rows = static_cast<int>(grid.rows.size());
  const int cells_bottom = kHeaderHeight + rows * kCellHeight;
  const int height = cells_bottom + kTotalsHeight;
  const bool one_line = ColumnTotalsFitOneLine(*grid.column_totals);
  out += "<svg class=\"grid" + std::string(one_line ? "" : " stagger") +
         "\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(kGridWidth) +
         " " + std::to_string(height) + "\" role=\"img\" font-size=\"9\"><title>";
  out += grid.title;
  out += "</title>\n";
  // Odd hours get a class of their own because the phone's style hides them: its larger labels
  // have room only above every second column.
  for (int hour = 0; hour < kHours; ++hour) {
    AppendText(out, kLabelWidth + hour * kCellWidth + kCellWidth / 2, 13, "middle",
               std::to_string(hour), hour % 2 == 1 ? "class=\"hour odd\"" : "class=\"hour\"");
  }
  AppendText(out, kGridWidth - 4, 13, "end", "total", "class=\"dim\"");
  out += "\n";
  for (int row = 0; row < rows; ++row) {
    const HourRow& hour_row = grid.rows[static_cast<size_t>(row)];
    const int y = kHeaderHeight + row * kCellHeight;
    const int baseline = y + kCellHeight - 5;
    AppendText(out, kLabelWidth - 5, baseline, "end", hour_row.label, "class=\"row-label\"");
    for (int hour = 0; hour < kHours; ++hour) AppendCell(out, hour_row, y, hour, grid.largest);
    AppendText(out, kGridWidth - 4, baseline, "end", std::to_string(hour_row.total),
               "class=\"row-total\" " + hour_row.attribute);
    out += "\n";
  }
  // Every total is written on the same baseline. The style sheet alone moves the even hours to the
  // second line, finding them by class and data-hour, so these attributes must stay in step with
  // its selectors.
  for (int hour = 0; hour < kHours; ++hour) {
    AppendText(out, kLabelWidth + hour * kCellWidth + kCellWidth / 2, cells_bottom + 14, "middle",
               std::to_string((*grid.column_totals)[hour]),
               "class=\"column-total\" data-hour=\"" + std::to_string(hour) + "\"");
  }
  AppendText(out, kLabelWidth - 5, cells_bottom + 14, "end", "total", "class=\"dim corner\"");
  AppendText(out, kGridWidth - 4, cells_bottom + 14, "end", std::to_string(grid.grand_total),
             "class=\"grand-total\" font-weight=\"bold\"");
  out += "\n</svg>\n";
}

// The rows point into `grid`, which outlives them because they are drawn before this returns.
void AppendGridSvg(std::string& out, const Grid& grid, Count largest) {
  HourRows rows{
      XmlText(grid.title) + ": counts by day of the month (down) and hour of the day (across)",
      {},
      &grid.column_totals,
      grid.grand_total,
      largest};
  rows.rows.reserve(kDays - 1);
  // Starts at 1 because row 0 holds the counts without a day number. The column totals include
  // that row, so they can exceed the sum of the cells drawn above them.
  for (int day = 1; day < kDays; ++day) {
    const std::string number = std::to_string(day);
    rows.rows.push_back({number, "data-day=\"" + number + "\"", "day " + number, &grid.cells[day],
                         &grid.at_least[day], grid.row_totals[day]});
  }
  AppendHourRowsSvg(out, rows);
}

// The colour scale as a list, which wraps on a narrow screen with its text at the size
// of the page's own.
void AppendLegend(std::string& out, Count largest) {
  // Each swatch uses the same level class as the cells, so the legend follows the dark style
  // without further work.
  auto swatch = [&](int level, const std::string& label) {
    out +=
        "<li><svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 12\" width=\"16\" "
        "height=\"12\"><rect x=\".5\" y=\".5\" width=\"15\" height=\"11\" class=\"c" +
        std::to_string(level) + "\"/></svg>" + label + "</li>";
  };
  out += "<ul class=\"legend\" aria-label=\"Colour scale\">";
  swatch(0, "0");
  // Levels that no count reaches are missing from the ranges. With a largest count of 3 only
  // levels 3, 6 and 9 remain, for the counts 1, 2 and 3; with a largest of 0 the list holds the
  // zero swatch alone.
  for (const LevelRange& range : LevelRanges(largest)) {
    std::string label = std::to_string(range.first);
    if (range.last != range.first)
      label += "\u2013" + std::to_string(range.last);
    swatch(range.level, label);
  }
  out += "</ul>\n";
}

// The busiest cell of the grid, the first one in day and hour order among equals.
std::string BusiestCell(const Grid& grid) {
  int best_day = 0;
  int best_hour = 0;
  for (int day = 1; day < kDays; ++day) {
    for (int hour = 0; hour < kHours; ++hour) {
      // Day 0 means that nothing has been chosen yet, so the first cell of day 1 is taken whatever
      // its count and row 0 is never compared. The strict comparison keeps the earlier cell among
      // equals.
      if (best_day == 0 || grid.cells[day][hour] > grid.cells[best_day][best_hour]) {
        best_day = day;
        best_hour = hour;
      }
    }
  }
  std::string text = "busiest: day " + std::to_string(best_day) + ", " +
                     std::string(HourSpan(best_hour)) + " (" +
                     std::to_string(grid.cells[best_day][best_hour]);
  if (grid.at_least[best_day][best_hour])
    text += " or more";
  return text + ")";
}

// Every grid is coloured on a scale of its own, up to its own busiest cell: a quiet grid
// is not drawn pale beside a busy one, and the reader must be told so.
void AppendScaleNote(std::string& out, std::string_view what, std::string_view unit,
                     Count largest) {
  out += "<p class=\"scale\">Colours on this " + std::string(what) +
         "'s own scale, from 0 to its busiest " + std::string(unit) + " (" +
         std::to_string(largest) + "); every " + std::string(what) +
         " has a scale of its own.</p>\n";
}

void AppendGridSection(std::string& out, const Source& source, const Grid& grid) {
  // Counts days 1 to 31 only, so lines without a day number cannot stretch the scale. The note,
  // the legend and the cells must all get this same value, or the legend would no longer explain
  // the colours.
  const Count largest = LargestCount(grid);
  out += "<section class=\"grid\">\n<h2>" + XmlText(grid.title) + "</h2>\n";
  out += "<p class=\"source\">from <code>" + XmlText(source.name) + "</code></p>\n";
  out += "<p class=\"sum\">Grand total <strong class=\"grand-total\">" +
         std::to_string(grid.grand_total) + "</strong>";
  // In a grid without counts BusiestCell would name day 1, hour 0 with a count of 0, so it is left
  // out.
  if (largest > 0)
    out += " \u00b7 " + BusiestCell(grid);
  // Tells the reader why the day rows can add up to less than the hour totals.
  if (Count without_day = CountsWithoutDay(grid); without_day != 0) {
    out += " \u00b7 " + std::to_string(without_day) +
           " without a day number (in the hour totals, in no day row)";
  }
  out += "</p>\n";
  AppendScaleNote(out, "grid", "cell", largest);
  AppendLegend(out, largest);
  AppendGridSvg(out, grid, largest);
  out += "</section>\n";
}

// The calendar of one half year: a column a week, Sunday at the top, a square a day of
// the log, the months named above their weeks and the year beside the first.
void AppendCalendarPeriod(std::string& out, const CalendarPeriod& period, std::string_view title) {
  // A period of 27 weeks is 30 + 27 * 14 = 408 units wide; seven weekdays make every calendar 16 +
  // 7 * 14 = 114 high. The width is also set in pixels, so that squares have the same size in
  // periods of different length.
  const int width = kCalendarLabelWidth + period.weeks * kDayPitch;
  const int height = kCalendarHeader + common::kWeekDays * kDayPitch;
  out += "<svg class=\"calendar\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         std::to_string(width) + " " + std::to_string(height) + "\" width=\"" +
         std::to_string(width) + "\" font-size=\"11\" role=\"img\"><title>";
  // Months count from 1 and the names from 0, so first_month + 4 is the index of the sixth month:
  // for a period that starts in month 7 it is 11, the last name. This relies on AppendCalendar
  // asking for periods of six months.
  out += std::string(title) + " by date, " + kMonthNames[period.first_month - 1] + " to " +
         kMonthNames[period.first_month + 4] + " " + std::to_string(period.year) + "</title>\n";
  bool first_label = true;
  for (const MonthLabel& label : MonthLabels(period)) {
    std::string text = kMonthNames[static_cast<size_t>(label.month - 1)];
    if (first_label)
      text += " " + std::to_string(period.year);
    AppendText(out, kCalendarLabelWidth + label.week * kDayPitch, 11, "start", text);
    first_label = false;
  }
  // Names every second row only: Monday, Wednesday and Friday, cut to three letters.
  for (size_t weekday = 1; weekday < common::kWeekDays; weekday += 2) {
    AppendText(out, kCalendarLabelWidth - 4,
               kCalendarHeader + static_cast<int>(weekday) * kDayPitch + 10, "end",
               std::string(kWeekdayNames[weekday], 3), "class=\"dim\"");
  }
  out += "\n";
  for (size_t week = 0; week < period.cells.size(); ++week) {
    for (size_t weekday = 0; weekday < common::kWeekDays; ++weekday) {
      const CalendarCell& cell = period.cells[week][weekday];
      // A day outside the log gets no square at all, which sets it apart from a day of the log
      // with a count of zero, drawn in the style of level 0.
      if (!cell.in_log)
        continue;
      const std::string date = DateText(cell.day);
      const std::string count = std::to_string(cell.count);
      out += "<rect x=\"" +
             std::to_string(kCalendarLabelWidth + static_cast<int>(week) * kDayPitch) + "\" y=\"" +
             std::to_string(kCalendarHeader + static_cast<int>(weekday) * kDayPitch) +
             "\" width=\"12\" height=\"12\" rx=\"2\" class=\"c" + std::to_string(cell.level) +
             "\" data-date=\"" + date + "\" data-count=\"" + count + "\"><title>" + date + " " +
             kWeekdayNames[weekday] + ": " + count + "</title></rect>\n";
    }
  }
  out += "</svg>\n";
}

// `rows` points into both `cells` and the local `totals`, so the drawing has to happen before this
// returns.
void AppendWeekdayHours(std::string& out, const WeekdayHours& cells, std::string_view title) {
  const WeekdayHourTotals totals = TotalsOf(cells);
  out += "<h3>" + std::string(title) + " by weekday and hour</h3>\n";
  AppendScaleNote(out, "grid", "cell", totals.largest);
  AppendLegend(out, totals.largest);
  HourRows rows{
      std::string(title) + ": counts by day of the week (down) and hour of the day (across)",
      {},
      &totals.columns,
      totals.grand,
      totals.largest};
  for (size_t weekday = 0; weekday < common::kWeekDays; ++weekday) {
    const std::string name = kWeekdayNames[weekday];
    // The null pointer marks all the counts as exact; lower bounds occur only in day grids. The
    // label is the first two letters of the name, as the label column is narrow.
    rows.rows.push_back({name.substr(0, 2), "data-weekday=\"" + name + "\"", name, &cells[weekday],
                         nullptr, totals.rows[weekday]});
  }
  AppendHourRowsSvg(out, rows);
}

void AppendCalendar(std::string& out, const LogCalendar& calendar) {
  // kCalendarKinds is the last enumerator and serves as the number of kinds, so a new kind must be
  // put before it.
  for (int index = 0; index < kCalendarKinds; ++index) {
    const auto kind = static_cast<CalendarKind>(index);
    const std::string title = kCalendarTitles[kind];
    const CalendarSummary summary = SummaryOf(calendar, kind);
    out += "<section class=\"calendar\">\n<h2>" + title + " by date</h2>\n";
    out += "<p class=\"source\">from <code>" + XmlText(calendar.name) +
           "</code>: a square a day, a column a week, Sunday at the top</p>\n";
    const std::string total = std::to_string(summary.total);
    // The summary text must begin with the total in plain digits: they are cut off here and
    // written again inside the strong element. A change to how SummaryText starts has to be
    // matched here.
    out += "<p class=\"sum\">Total <strong class=\"calendar-total\">" + total + "</strong>" +
           SummaryText(summary).substr(total.size()) + "</p>\n";
    AppendScaleNote(out, "calendar", "day", summary.busiest_count);
    AppendLegend(out, summary.busiest_count);
    out += "<div class=\"periods\">\n";
    for (const CalendarPeriod& period : CalendarPeriods(calendar, kind, 6))
      AppendCalendarPeriod(out, period, title);
    out += "</div>\n";
    AppendWeekdayHours(out, calendar.weekday_hours[kind], title);
    out += "</section>\n";
  }
}

void AppendWeekdays(std::string& out, const Connects& connects) {
  // At least 1, so that the bar lengths below never divide by zero when no station has connected.
  const Count largest = std::max<Count>(
      1, *std::max_element(connects.weekday_totals.begin(), connects.weekday_totals.end()));
  constexpr int kNameWidth = 76;
  constexpr int kBarWidth = 330;
  constexpr int kRow = 20;
  out += "<section class=\"weekdays\">\n<h2>Connects by weekday</h2>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 480 " +
         std::to_string(kRow * common::kWeekDays + 4) +
         "\" width=\"480\" font-size=\"12\" role=\"img\"><title>Connects of all stations by "
         "day of the week</title>\n";
  for (size_t day = 0; day < common::kWeekDays; ++day) {
    const Count total = connects.weekday_totals[day];
    const int y = static_cast<int>(day) * kRow + 2;
    // Multiplies before it divides, as the integer quotient alone would be 0 for all but the
    // largest total. A total of 50 under a largest of 200 gives 50 * 330 / 200 = 82 units.
    const int length = static_cast<int>(std::max<Count>(0, total) * kBarWidth / largest);
    AppendText(out, kNameWidth - 6, y + 13, "end", kWeekdayNames[day]);
    // The bar is at least one unit wide, so a day without connects still has a mark that can show
    // its title. The length carries the value, so the colour only tells zero from the rest.
    out += "<rect x=\"" + std::to_string(kNameWidth) + "\" y=\"" + std::to_string(y + 2) +
           "\" width=\"" + std::to_string(std::max(length, 1)) + "\" height=\"14\" class=\"c" +
           std::to_string(total > 0 ? 6 : 0) + "\" data-weekday=\"" + kWeekdayNames[day] +
           "\" data-count=\"" + std::to_string(total) + "\"><title>" + kWeekdayNames[day] + ": " +
           std::to_string(total) + "</title></rect>";
    AppendText(out, kNameWidth + length + 5, y + 13, "start", std::to_string(total));
    out += "\n";
  }
  out += "</svg>\n</section>\n";
}

// The labels of every third hour under a strip's cells, on the baseline `y`.
std::string StripHourLabels(int y, std::string_view group_attribute) {
  // An empty attribute gives bare labels for the table's heading; otherwise they are wrapped in a
  // group that the style sheet can hide or show as one.
  std::string labels = group_attribute.empty() ? "" : "<g " + std::string(group_attribute) + ">";
  for (int hour = 0; hour < kHours; hour += 3)
    AppendText(labels, hour * kStripCellWidth + 5, y, "middle", std::to_string(hour));
  return group_attribute.empty() ? labels : labels + "</g>";
}

void AppendStrip(std::string& out, const Station& station) {
  // Each station is coloured against its own busiest hour, so equal colours in two strips need not
  // mean equal counts. A station without connects has a largest of 0, and all its cells get level
  // 0.
  const Count largest =
      std::max<Count>(0, *std::max_element(station.hours.begin(), station.hours.end()));
  // Turns the ranking round, from the hour at each place to the place of each hour. If the first
  // place holds hour 18, rank[18] becomes 1. Places may be empty, and 0 marks an hour that has no
  // rank.
  std::array<int, kHours> rank{};
  for (size_t place = 0; place < station.ranking.hours.size(); ++place) {
    if (station.ranking.hours[place])
      rank[static_cast<size_t>(*station.ranking.hours[place])] = static_cast<int>(place) + 1;
  }
  out += "<svg class=\"strip\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         std::to_string(kHours * kStripCellWidth) + " " + std::to_string(kStripHeight) +
         "\" font-size=\"8\">";
  for (int hour = 0; hour < kHours; ++hour) {
    const Count count = station.hours[hour];
    const int level = Level(count, largest);
    const int x = hour * kStripCellWidth;
    Put(out, "<rect x=\"", x, "\" y=\"1\" width=\"9\" height=\"14\" class=\"c", level,
        "\" data-hour=\"", hour, "\" data-count=\"", count, "\"");
    if (rank[hour] > 0)
      Put(out, " data-rank=\"", rank[hour], "\"");
    Put(out, "><title>", HourSpan(hour), ": ", count);
    if (rank[hour] > 0)
      Put(out, ", likely hour ", rank[hour]);
    out += "</title></rect>";
    // From level 5 up the cell is dark in the light style and bright in the dark one. The on-dark
    // class switches the number to the contrasting colour in both. Ranks of two digits get a
    // smaller font to fit the cell, 9 units wide.
    if (rank[hour] > 0) {
      AppendText(out, x + 5, 11, "middle", std::to_string(rank[hour]),
                 std::string(level >= 5 ? "class=\"on-dark\"" : "") +
                     (rank[hour] >= 10 ? " font-size=\"6\"" : ""));
    }
  }
  // The phone shows each station as a card of its own, away from the table's heading:
  // the strip carries its hour labels below it, shown there only.
  static const std::string kCardHours = StripHourLabels(kStripHeight + 8, "class=\"hours\"");
  // These labels are the same for every station and so are built once. Their baseline at 24 lies
  // below the 16 units of the strip's view box, which is why the phone's style lets the strip
  // overflow and adds padding beneath it.
  out += kCardHours;
  out += "</svg>";
}

// Uses the same view box width as the strips, so that the hours in the heading line up with the
// cells below when both are scaled to the column.
void AppendStripHeading(std::string& out) {
  out += "<svg class=\"strip\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         std::to_string(kHours * kStripCellWidth) + " 10\" font-size=\"8\">";
  out += StripHourLabels(8, "");
  out += "</svg>";
}

void AppendStations(std::string& out, const Connects& connects) {
  out += "<section class=\"stations\">\n<h2>Stations and their likely hours</h2>\n";
  out += "<p class=\"sum\">" + std::to_string(connects.stations.size()) +
         " stations; the numbers in a strip rank the hours in which the station connects "
         "most, 1 the most likely.</p>\n";
  // Closes the section before it returns, as the page must stay well-formed XML.
  if (connects.stations.empty()) {
    out += "</section>\n";
    return;
  }
  out += "<table class=\"stations\">\n<thead><tr><th>Station</th>";
  for (const char* name : kWeekdayNames) {
    out += "<th class=\"wd\">" + std::string(name, 3) + "</th>";
  }
  out += "<th class=\"strip\">";
  AppendStripHeading(out);
  out += "</th></tr></thead>\n<tbody>\n";
  for (const Station& station : connects.stations) {
    Put(out, "<tr><th scope=\"row\"><code class=\"call\">", XmlText(station.call_sign),
        "</code></th>");
    // The phone's style hides the table's heading and prints data-label before each count instead,
    // so the short names here should match those in the heading.
    for (size_t day = 0; day < common::kWeekDays; ++day) {
      Put(out, "<td class=\"wd\" data-label=\"", std::string_view(kWeekdayNames[day], 3), "\">",
          station.weekdays[day], "</td>");
    }
    out += "<td class=\"strip\">";
    AppendStrip(out, station);
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n</section>\n";
}

std::string LogDescription(const LogCalendar& calendar) {
  // Has to come before the range below, because an empty map has no first or last element to read.
  // The map is ordered by day, so its two ends are the first and the last day of the log.
  if (calendar.days.empty())
    return "BBS log, no dated line";
  return "BBS log, " + DateText(calendar.days.begin()->first) + " to " +
         DateText(calendar.days.rbegin()->first);
}

// Gives markup ready to append: the detail is escaped here and must not be escaped again. What the
// detail means depends on the kind: a stamp for the two histories, which has its own test for
// "nothing counted yet" in each, and the range line for a report.
std::string Description(const Source& source) {
  switch (source.kind) {
    case Kind::kForwardingHistory:
      return source.detail == std::string(common::kNoStamp)
                 ? "forwarding history, no log line counted yet"
                 : "forwarding history, counted up to \u201c" + XmlText(source.detail) + "\u201d";
    case Kind::kConnectHistory:
      return source.detail.size() < common::kShortestConnectStamp
                 ? "connect history, no log line counted yet"
                 : "connect history, counted up to \u201c" + XmlText(source.detail) + "\u201d";
    case Kind::kKwbReport:
      return "kwb report, " + XmlText(source.detail);
  }
  // Reached only by a value that is none of the three kinds.
  return {};
}

// The default inputs that were passed over, each with its reason.
void AppendNotDrawn(std::string& out, const std::vector<BadInput>& not_drawn) {
  if (not_drawn.empty())
    return;
  out += "<p class=\"made\">Not drawn:</p>\n<ul class=\"files not-drawn\">\n";
  for (const BadInput& bad : not_drawn) {
    out += "<li><code>" + XmlText(bad.file) + "</code>: " + XmlText(bad.reason) + "</li>\n";
  }
  out += "</ul>\n";
}

}  // namespace

// Converts to UTF-8 first and escapes afterwards, since the bytes of DOS text can be judged only
// once they are characters. Both kinds of quote are escaped as well, so the result fits an
// attribute value in either.
std::string XmlText(std::string_view outside) {
  const std::string text = Utf8Of(outside);
  std::string out;
  out.reserve(text.size());
  // Going byte by byte is enough: all bytes of a multi-byte UTF-8 character are 0x80 or above, so
  // none of them can be taken for markup or a control character.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // U+FFFE and U+FFFF are well-formed UTF-8 but no XML characters either.
    if (text.compare(i, 2, "\xef\xbf") == 0 && i + 2 < text.size() &&
        (text[i + 2] == '\xbe' || text[i + 2] == '\xbf')) {
      // One replacement stands for the whole three-byte character. The two bytes added here and
      // the one of the loop's own step move past it.
      platform::AppendUtf8(out, kReplacement);
      i += 2;
      continue;
    }
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      // Bytes from 0x80 up are copied unchanged; the cast keeps them from counting as negative,
      // and so as below 0x20, where char is signed. Tab, line feed and carriage return are
      // replaced like the other control characters.
      default:
        // XML admits no control characters but tab, line feed and carriage return.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
          platform::AppendUtf8(out, kReplacement);
        else
          out += c;
    }
  }
  return out;
}

std::string Page(const Drawing& drawing, std::string_view made_at) {
  const std::vector<Source>& sources = drawing.sources;
  std::string out;
  // Reserves 1 MiB at once, so that the many small appends seldom make the string grow and copy
  // itself.
  out.reserve(1 << 20);
  out +=
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" "
      "xml:lang=\"en\">\n<head>\n<meta charset=\"UTF-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
      "<title>Station day/hour grids</title>\n<style>";
  // Goes in unescaped. In XHTML the content of the style element is parsed as XML, so the style
  // sheet must hold no ampersand or less-than sign.
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>Station day/hour grids</h1>\n";
  out += "<p class=\"made\">Made " + XmlText(made_at) + " from:</p>\n<ul class=\"files\">\n";
  for (const Source& source : sources) {
    out += "<li><code>" + XmlText(source.name) + "</code>: " + Description(source) + "</li>\n";
  }
  if (drawing.calendar)
    out += "<li><code>" + XmlText(drawing.calendar->name) +
           "</code>: " + LogDescription(*drawing.calendar) + "</li>\n";
  out += "</ul>\n";
  AppendNotDrawn(out, drawing.not_drawn);
  out += "</header>\n<main>\n";
  // Sections follow the order of the sources, and within a source the grids come before the
  // weekday bars and the station table, which only a source with connects has.
  for (const Source& source : sources) {
    for (const Grid& grid : source.grids) AppendGridSection(out, source, grid);
    if (source.connects) {
      AppendWeekdays(out, *source.connects);
      AppendStations(out, *source.connects);
    }
  }
  if (drawing.calendar)
    AppendCalendar(out, *drawing.calendar);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace gridmap
