// The search submenu: station and string searches listed page by page, the save file
// that receives every listed line, and the abbreviated display of long lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/log_line.h"
#include "kwb/selection.h"
#include "kwb/session.h"
#include "kwb/text_format.h"

namespace kwb {

constexpr size_t kSearchTextWidth = 255;
// Lines from this length on wrap on an 80-column screen.
constexpr size_t kLongLine = 80;

// The short form of a line of 80 characters or more: day of the year, time, one event
// letter and the fields after the keyword, blanks collapsed, at most 80 characters.
std::string AbbreviateLine(std::string_view line);

// A line of `keyword`'s event that names the station `call` (in capitals) after the
// keyword, in the date range and of a kind that the switches admit.
bool StationMatches(const Selection& selection, std::string_view line, std::string_view keyword,
                    std::string_view call);

// A line in the date range whose capital form holds all three texts (in capitals); an
// empty text stands in every line that is not empty.
bool StringMatches(const Selection& selection, std::string_view line,
                   const std::string (&texts)[3]);

// StationMatches for one search, made once. Every line of the log passes it, most of
// them of another event or naming another station: those are told apart here, in the
// scan's own loop, by the word at column 26 and the letters where the call must stand.
class StationTest {
 public:
  StationTest(const Selection& selection, std::string_view keyword, std::string_view call);

  bool operator()(std::string_view line) const;

 private:
  static constexpr size_t kKeywordIndex = 25;     // column 26
  static constexpr size_t kCallSearchIndex = 28;  // the keyword's blank is looked for from here

  // False when the line is plainly of another event; true also for a line too short to
  // tell at once.
  bool MayBeKeywordEvent(std::string_view line) const;
  bool IsKeywordEvent(std::string_view line) const;
  // The call stands at `index`.
  bool CallStandsAt(std::string_view line, size_t index) const;
  // The call that stands at `index` stands nowhere before it.
  bool NoEarlierCall(std::string_view line, size_t index) const;

  const Selection* selection_;
  std::string keyword_;
  common::KeywordPattern pattern_;  // of the keyword, when it fits one
  std::string call_;
};

inline bool StationTest::operator()(std::string_view line) const {
  if (!MayBeKeywordEvent(line))
    return false;
  // The blank that ends the keyword; the call sign stands right after it.
  size_t blank = kCallSearchIndex;
  while (blank < line.size() && line[blank] != ' ') ++blank;
  if (blank >= line.size())
    return false;
  // A longer call that begins with the typed one matches as well. The whole rule of the
  // event is looked at only for the lines that name the call.
  return CallStandsAt(line, blank + 1) && NoEarlierCall(line, blank + 1) && IsKeywordEvent(line) &&
         IsEligible(*selection_, line);
}

inline bool StationTest::MayBeKeywordEvent(std::string_view line) const {
  std::uint64_t at_keyword = 0;
  if (keyword_.size() > sizeof at_keyword || line.size() < kKeywordIndex + sizeof at_keyword)
    return true;
  std::memcpy(&at_keyword, line.data() + kKeywordIndex, sizeof at_keyword);
  return (at_keyword & pattern_.mask) == pattern_.bytes;
}

inline bool StationTest::CallStandsAt(std::string_view line, size_t index) const {
  const size_t length = call_.size();
  if (length == 0 || line.size() - index < length)
    return false;
  for (size_t i = 0; i < length; ++i) {
    if (line[index + i] != call_[i])
      return false;
  }
  return true;
}

// StringMatches for one search, made once: the capital form of a line is never made.
class StringTest {
 public:
  StringTest(const Selection& selection, const std::string (&texts)[3]);

  bool operator()(std::string_view line) const;

 private:
  const Selection* selection_;
  bool range_set_;
  std::array<CapitalsSearch, 3> texts_;
};

// Lists the lines of `keyword`'s event that name `call`.
void StationSearch(Session& session, std::string_view keyword, std::string_view call);

// Asks for one to three texts and lists the lines that hold them.
void StringSearch(Session& session);

// The submenu itself, until its choice 11.
void SearchSubmenu(Session& session);

// Closes the save file, when one is open, keeping every line saved so far.
void CloseSaveFile(SaveFile& save);

}  // namespace kwb
