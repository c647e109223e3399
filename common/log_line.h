// Reading the lines of the BBS activity log: the fields of the time stamp, the event
// keyword, the call sign, the message kind, the comparison key of a time stamp, and the
// resumption of a scan after the lines that an earlier run counted.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_reader.h"

namespace common {

constexpr size_t kLogLineWidth = 255;
// A stored stamp is the first 24 characters of a log line, or "0".
constexpr size_t kStampWidth = 24;
constexpr std::string_view kNoStamp = "0";

// The event keywords; a line belongs to an event when the keyword's first occurrence in
// the line begins at column 26.
constexpr std::string_view kMsgIn = "MSGIN";
constexpr std::string_view kMsgFwd = "MSGFWD";
constexpr std::string_view kMsgRead = "MSGREAD";
constexpr std::string_view kMsgKill = "MSGKILL";
constexpr std::string_view kBbs = "BBS";
constexpr std::string_view kBye = "BYE";

// The number in columns `first_column` .. `first_column + width - 1` (1-based): leading
// blanks allowed; 0 when the field is not a decimal number or lies past the line's end.
// A sign may follow the blanks; a field that the line's end cuts short converts as far
// as it goes (a line that ends with a "3" in column 9 has day 3).
int NumberField(std::string_view line, size_t first_column, size_t width);

int DayOfLine(std::string_view line);      // columns 9-10
int HourOfLine(std::string_view line);     // columns 12-13
int MonthOfLine(std::string_view line);    // columns 5-7: 1 for "Jan" .. 12 for "Dec", else 0
int WeekdayOfLine(std::string_view line);  // columns 1-3: 1 for "Sun" .. 7 for "Sat", else 0

// The comparison key of the time stamp at the start of `text`:
// month * 100000000 + day * 1000000 + hour * 10000 + minute * 100 + second.
// A text without a month name keys with month 0 (below every January stamp; "0" keys
// as 0); fields past the text's end count as 0. No text can overflow the key.
std::int32_t TimeKey(std::string_view text);

// The time-stamp text of a line: its first 24 characters (all of it when shorter).
std::string_view TimeStampText(std::string_view line);

// True when the first occurrence of `keyword` in the line begins at column 26.
bool IsEvent(std::string_view line, std::string_view keyword);

// A keyword of at most eight letters as the eight bytes that stand in memory where a line
// holds it, so that a line is tested with one load and compare per place.
struct KeywordPattern {
  std::uint64_t bytes = 0;
  std::uint64_t mask = 0;  // the bytes that belong to the keyword
  size_t length = 0;
};

constexpr KeywordPattern PatternOf(std::string_view keyword) {
  KeywordPattern pattern;
  pattern.length = keyword.size() < 8 ? keyword.size() : 8;
  for (size_t i = 0; i < pattern.length; ++i) {
    const size_t shift = std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i;
    pattern.bytes |= std::uint64_t{static_cast<unsigned char>(keyword[i])} << shift;
    pattern.mask |= std::uint64_t{0xff} << shift;
  }
  return pattern;
}

// IsEvent for a keyword of one to eight letters, given as its pattern.
bool IsEvent(std::string_view line, const KeywordPattern& keyword);

// The column (1-based) where the call sign of an event line begins: the keyword's end
// and one blank after column 26.
size_t CallSignColumn(std::string_view keyword);

// The blank-free word that begins at `column` (1-based); empty past the line's end.
std::string_view WordAt(std::string_view line, size_t column);

// True when the line holds the marker "(REJ)" of a refused message anywhere.
bool HoldsRefusedMarker(std::string_view line);

// The kinds of message that a log line tells of. The values are the letters the log's
// readers have always shown for them.
enum class MessageType : char {
  kRefused = 'R',
  kBulletin = 'B',
  kPrivate = 'P',
  kTraffic = 'T',  // NTS traffic
  kOther = 'X',
};

// The kind of a message line.
MessageType MessageKind(std::string_view line);

// Of three things kept per kind of message, the one of the kind: nullptr for a refused
// message and any other kind, which no program counts by kind.
template <typename Counts>
Counts* OfKind(MessageType kind, Counts& bulletin, Counts& traffic, Counts& private_mail) {
  switch (kind) {
    case MessageType::kBulletin:
      return &bulletin;
    case MessageType::kTraffic:
      return &traffic;
    case MessageType::kPrivate:
      return &private_mail;
    default:
      return nullptr;
  }
}

// What becomes of a last line without its line end. A program that counts each line once
// over its runs leaves it for the next run, which finds it whole: the BBS is still
// writing it. A program that shows the log as it stands (kwb) counts it as it is.
enum class UnfinishedLine { kLeftForNextRun, kCounted };

// Positions an open log after the lines that an earlier run counted (those up to the
// line that holds `stored_stamp`), then hands out every remaining line once, the last
// line of the log included. An empty log hands out no line. A last line without its line
// end (the BBS is still writing it) is no line yet: it is neither handed out nor looked
// at for the stamp, unless `unfinished` says it counts.
class ResumeScan {
 public:
  ResumeScan(platform::TextReader& log, std::string_view stored_stamp,
             UnfinishedLine unfinished = UnfinishedLine::kLeftForNextRun);

  // The next line to count, cut to 255 characters; false when none is left.
  bool Next(std::string& line);
  // The same, as a view that lasts until the next call (no copy of the line).
  bool Next(std::string_view& line);

 private:
  // Reads the next line; false at the end of the log or when the line is unfinished.
  bool ReadWholeLine(std::string& line);

  platform::TextReader& log_;
  bool unfinished_counts_;
  std::string first_line_;
  std::string scratch_;
  bool first_pending_ = false;  // the first line to count is already read
  bool done_ = false;
};

}  // namespace common
