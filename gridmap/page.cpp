#include "gridmap/page.h"

#include <algorithm>
#include <array>

#include "common/log_line.h"
#include "gridmap/outside_text.h"
#include "gridmap/scale.h"
#include "platform/cp437.h"

namespace gridmap {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The grid's drawing, in SVG units: a column of day labels, 24 cells of an hour each,
// the row totals on the right and two staggered lines of column totals below.
constexpr int kLabelWidth = 28;
constexpr int kHeaderHeight = 18;
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 14;
constexpr int kCellsRight = kLabelWidth + kHours * kCellWidth;
constexpr int kGridWidth = kCellsRight + 56;
constexpr int kCellsBottom = kHeaderHeight + 31 * kCellHeight;
constexpr int kGridHeight = kCellsBottom + 34;

// The station strips: 24 narrow cells.
constexpr int kStripCellWidth = 10;
constexpr int kStripHeight = 16;

constexpr std::array<const char*, common::kWeekDays> kWeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

constexpr std::string_view kStyle = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#1b1b1b;background:#fff;margin:0 auto;max-width:960px;padding:0 16px 32px;line-height:1.4}
h1{font-size:1.6em;margin:.8em 0 .2em}
h2{font-size:1.2em;margin:0 0 .2em}
code{font-family:ui-monospace,"DejaVu Sans Mono",monospace;font-size:.95em}
.made,.source,.sum{margin:.2em 0;color:#444}
ul.files{margin:.3em 0 1em;padding-left:1.2em}
section{margin:1.6em 0;break-inside:avoid;page-break-inside:avoid}
svg{display:block;max-width:100%;height:auto}
svg text{font-family:system-ui,sans-serif;fill:#1b1b1b}
svg.grid{width:100%}
svg.legend{margin:.4em 0}
.c0{fill:#fff;stroke:#b4b4b4;stroke-width:.7}
.c1{fill:#b5de2b}.c2{fill:#6ece58}.c3{fill:#35b779}.c4{fill:#1f9e89}.c5{fill:#26828e}
.c6{fill:#31688e}.c7{fill:#3e4989}.c8{fill:#482878}.c9{fill:#440154}
.dim{fill:#666}
table.stations{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
.stations th,.stations td{padding:3px 6px;border-bottom:1px solid #e2e2e2;text-align:right;vertical-align:middle}
.stations th[scope=row],.stations thead th:first-child{text-align:left;white-space:pre}
.stations td.strip{width:45%;min-width:160px}
.stations svg.strip{width:100%}
@media (max-width:640px){
body{padding:0 8px 24px}
h1{font-size:1.3em}
.stations thead{display:none}
.stations tr{display:grid;grid-template-columns:repeat(4,1fr);border-bottom:1px solid #ccc;padding:4px 0}
.stations th,.stations td{border:0;padding:1px 4px;text-align:left}
.stations th[scope=row]{grid-column:1/-1;font-weight:bold}
.stations td.wd::before{content:attr(data-label) " ";color:#666}
.stations td.strip{grid-column:1/-1;width:auto;min-width:0}
svg.grid text{font-size:14px}
svg.grid text.dim{font-size:9px}
}
@media print{body{max-width:none;padding:0}}
)";

void AppendNumber(std::string& out, Count number) {
  out += std::to_string(number);
}

std::string HourSpan(int hour) {
  std::string hh = (hour < 10 ? "0" : "") + std::to_string(hour);
  return hh + ":00-" + hh + ":59";
}

void AppendText(std::string& out, int x, int y, std::string_view anchor, std::string_view text,
                std::string_view extra = {}) {
  out += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" text-anchor=\"" +
         std::string(anchor) + "\"";
  if (!extra.empty())
    out += " " + std::string(extra);
  out += ">";
  out += text;
  out += "</text>";
}

void AppendCell(std::string& out, const Grid& grid, int day, int hour, Count largest) {
  const Count count = grid.cells[day][hour];
  const bool at_least = grid.at_least[day][hour];
  out += "<rect x=\"" + std::to_string(kLabelWidth + hour * kCellWidth) + "\" y=\"" +
         std::to_string(kHeaderHeight + (day - 1) * kCellHeight) +
         "\" width=\"23\" height=\"13\" class=\"c" + std::to_string(Level(count, largest)) +
         "\" data-day=\"" + std::to_string(day) + "\" data-hour=\"" + std::to_string(hour) + "\"";
  out += at_least ? " data-count-min=\"" : " data-count=\"";
  AppendNumber(out, count);
  out += "\"><title>day " + std::to_string(day) + ", " + HourSpan(hour) + ": ";
  AppendNumber(out, count);
  if (at_least)
    out += " or more";
  out += "</title></rect>\n";
}

void AppendGridSvg(std::string& out, const Grid& grid, Count largest) {
  out += "<svg class=\"grid\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         std::to_string(kGridWidth) + " " + std::to_string(kGridHeight) +
         "\" role=\"img\" font-size=\"9\"><title>";
  out += XmlText(grid.title);
  out += ": counts by day of the month (down) and hour of the day (across)</title>\n";
  for (int hour = 0; hour < kHours; ++hour) {
    AppendText(out, kLabelWidth + hour * kCellWidth + kCellWidth / 2, 12, "middle",
               std::to_string(hour));
  }
  AppendText(out, kGridWidth - 4, 12, "end", "total", "class=\"dim\"");
  out += "\n";
  for (int day = 1; day < kDays; ++day) {
    const int baseline = kHeaderHeight + (day - 1) * kCellHeight + 10;
    AppendText(out, kLabelWidth - 5, baseline, "end", std::to_string(day));
    for (int hour = 0; hour < kHours; ++hour) AppendCell(out, grid, day, hour, largest);
    AppendText(out, kGridWidth - 4, baseline, "end", std::to_string(grid.row_totals[day]),
               "class=\"row-total\" data-day=\"" + std::to_string(day) + "\"");
    out += "\n";
  }
  // Odd hours on the first line and even hours on the second, so that wide totals of
  // neighbouring hours never run into each other.
  for (int hour = 0; hour < kHours; ++hour) {
    const int baseline = kCellsBottom + (hour % 2 == 1 ? 13 : 26);
    AppendText(out, kLabelWidth + hour * kCellWidth + kCellWidth / 2, baseline, "middle",
               std::to_string(grid.column_totals[hour]),
               "class=\"column-total\" data-hour=\"" + std::to_string(hour) + "\"");
  }
  AppendText(out, kLabelWidth - 5, kCellsBottom + 20, "end", "total", "class=\"dim\"");
  AppendText(out, kGridWidth - 4, kCellsBottom + 20, "end", std::to_string(grid.grand_total),
             "class=\"grand-total\" font-weight=\"bold\"");
  out += "\n</svg>\n";
}

void AppendLegend(std::string& out, Count largest) {
  std::vector<LevelRange> ranges = LevelRanges(largest);
  constexpr int kStep = 78;
  const int width = static_cast<int>(ranges.size() + 1) * kStep;
  out += "<svg class=\"legend\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         std::to_string(width) + " 18\" width=\"" + std::to_string(width) +
         "\" font-size=\"11\"><title>Colour scale</title>";
  auto swatch = [&](int index, int level, const std::string& label) {
    const int x = index * kStep;
    out += "<rect x=\"" + std::to_string(x + 1) +
           "\" y=\"3\" width=\"16\" height=\"12\" class=\"c" + std::to_string(level) + "\"/>";
    AppendText(out, x + 21, 13, "start", label);
  };
  swatch(0, 0, "0");
  for (size_t i = 0; i < ranges.size(); ++i) {
    const LevelRange& range = ranges[i];
    std::string label = std::to_string(range.first);
    if (range.last != range.first)
      label += "\u2013" + std::to_string(range.last);
    swatch(static_cast<int>(i) + 1, range.level, label);
  }
  out += "</svg>\n";
}

// The busiest cell of the grid, the first one in day and hour order among equals.
std::string BusiestCell(const Grid& grid) {
  int best_day = 0;
  int best_hour = 0;
  for (int day = 1; day < kDays; ++day) {
    for (int hour = 0; hour < kHours; ++hour) {
      if (best_day == 0 || grid.cells[day][hour] > grid.cells[best_day][best_hour]) {
        best_day = day;
        best_hour = hour;
      }
    }
  }
  std::string text = "busiest: day " + std::to_string(best_day) + ", " + HourSpan(best_hour) +
                     " (" + std::to_string(grid.cells[best_day][best_hour]);
  if (grid.at_least[best_day][best_hour])
    text += " or more";
  return text + ")";
}

void AppendGridSection(std::string& out, const Source& source, const Grid& grid) {
  const Count largest = LargestCount(grid);
  out += "<section class=\"grid\">\n<h2>" + XmlText(grid.title) + "</h2>\n";
  out += "<p class=\"source\">from <code>" + XmlText(source.name) + "</code></p>\n";
  out += "<p class=\"sum\">Grand total <strong class=\"grand-total\">" +
         std::to_string(grid.grand_total) + "</strong>";
  if (largest > 0)
    out += " \u00b7 " + BusiestCell(grid);
  if (Count without_day = CountsWithoutDay(grid); without_day != 0) {
    out += " \u00b7 " + std::to_string(without_day) +
           " without a day number (in the hour totals, in no day row)";
  }
  out += "</p>\n";
  AppendLegend(out, largest);
  AppendGridSvg(out, grid, largest);
  out += "</section>\n";
}

void AppendWeekdays(std::string& out, const Connects& connects) {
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
    const int length = static_cast<int>(std::max<Count>(0, total) * kBarWidth / largest);
    AppendText(out, kNameWidth - 6, y + 13, "end", kWeekdayNames[day]);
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

void AppendStrip(std::string& out, const Station& station) {
  const Count largest =
      std::max<Count>(0, *std::max_element(station.hours.begin(), station.hours.end()));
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
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"1\" width=\"9\" height=\"14\" class=\"c" +
           std::to_string(level) + "\" data-hour=\"" + std::to_string(hour) + "\" data-count=\"" +
           std::to_string(count) + "\"";
    if (rank[hour] > 0)
      out += " data-rank=\"" + std::to_string(rank[hour]) + "\"";
    out += "><title>" + HourSpan(hour) + ": " + std::to_string(count);
    if (rank[hour] > 0)
      out += ", likely hour " + std::to_string(rank[hour]);
    out += "</title></rect>";
    if (rank[hour] > 0) {
      AppendText(out, x + 5, 11, "middle", std::to_string(rank[hour]),
                 std::string(level >= 5 ? "style=\"fill:#fff\"" : "") +
                     (rank[hour] >= 10 ? " font-size=\"6\"" : ""));
    }
  }
  out += "</svg>";
}

void AppendStripHeading(std::string& out) {
  out += "<svg class=\"strip\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         std::to_string(kHours * kStripCellWidth) + " 10\" font-size=\"8\">";
  for (int hour = 0; hour < kHours; hour += 3) {
    AppendText(out, hour * kStripCellWidth + 5, 8, "middle", std::to_string(hour));
  }
  out += "</svg>";
}

void AppendStations(std::string& out, const Connects& connects) {
  out += "<section class=\"stations\">\n<h2>Stations and their likely hours</h2>\n";
  out += "<p class=\"sum\">" + std::to_string(connects.stations.size()) +
         " stations; the numbers in a strip rank the hours in which the station connects "
         "most, 1 the most likely.</p>\n";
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
    out +=
        "<tr><th scope=\"row\"><code class=\"call\">" + XmlText(station.call_sign) + "</code></th>";
    for (size_t day = 0; day < common::kWeekDays; ++day) {
      out += "<td class=\"wd\" data-label=\"" + std::string(kWeekdayNames[day], 3) + "\">" +
             std::to_string(station.weekdays[day]) + "</td>";
    }
    out += "<td class=\"strip\">";
    AppendStrip(out, station);
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n</section>\n";
}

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

std::string XmlText(std::string_view outside) {
  const std::string text = Utf8Of(outside);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // U+FFFE and U+FFFF are well-formed UTF-8 but no XML characters either.
    if (text.compare(i, 2, "\xef\xbf") == 0 && i + 2 < text.size() &&
        (text[i + 2] == '\xbe' || text[i + 2] == '\xbf')) {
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
  out.reserve(1 << 20);
  out +=
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" "
      "xml:lang=\"en\">\n<head>\n<meta charset=\"UTF-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
      "<title>Station day/hour grids</title>\n<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>Station day/hour grids</h1>\n";
  out += "<p class=\"made\">Made " + XmlText(made_at) + " from:</p>\n<ul class=\"files\">\n";
  for (const Source& source : sources) {
    out += "<li><code>" + XmlText(source.name) + "</code>: " + Description(source) + "</li>\n";
  }
  out += "</ul>\n";
  AppendNotDrawn(out, drawing.not_drawn);
  out += "</header>\n<main>\n";
  for (const Source& source : sources) {
    for (const Grid& grid : source.grids) AppendGridSection(out, source, grid);
    if (source.connects) {
      AppendWeekdays(out, *source.connects);
      AppendStations(out, *source.connects);
    }
  }
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace gridmap
