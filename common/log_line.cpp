#include "common/log_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/log_blocks.h"
#include "platform/text_reader.h"

namespace common {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sun", "Mon", "Tue", "Wed",
                                                           "Thu", "Fri", "Sat"};

// The characters of columns first_column .. first_column + width - 1 that lie within the
// line; empty when the field starts past the line's end.
std::string_view Field(std::string_view line, size_t first_column, size_t width) {
  if (first_column == 0 || first_column > line.size())
    return {};
  return line.substr(first_column - 1, width);
}

// Three letters as one number, so that a name is told with one compare per candidate.
constexpr std::uint32_t Packed(std::string_view three) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(three[0])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(three[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(three[2]));
}

// 1-based position of a three-letter name among `names`, 0 when it is none of them.
// Every connect line has its weekday looked up here.
template <size_t N>
int NameNumber(std::string_view field, const std::array<std::string_view, N>& names) {
  const std::uint32_t wanted = Packed(field);
  for (size_t i = 0; i < N; ++i) {
    if (wanted == Packed(names[i]))
      return static_cast<int>(i) + 1;
  }
  return 0;
}

// True when the characters at `text` begin with `word` (the caller knows they exist).
bool StartsWith(const char* text, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (text[i] != word[i])
      return false;
  }
  return true;
}

bool IsBlank(char c) {
  return c == ' ';
}

// Where the ninth word begins: start at column 1 and eight times over pass the non-blank
// characters and then the blanks that follow them. Each pass ends where a blank is
// followed by a non-blank, so the ninth word begins at the eighth such place. They are
// found 64 characters at a time from masks of the blanks, without a branch per character.
size_t NinthWordStart(std::string_view line) {
  constexpr int kPasses = 8;
  // Most message lines are longer than 64 characters and hold their ninth word within
  // them: there the eighth place is had by taking off the seven before it, the same seven
  // steps for every line, where the loop below would end after a number of steps that
  // differs from line to line.
  if (line.size() >= 64) {
    const std::uint64_t blanks = platform::ByteMask64(line.data(), ' ');
    std::uint64_t eighth = ~blanks & (blanks << 1);
    for (int i = 0; i < kPasses - 1; ++i) eighth &= eighth - 1;
    if (eighth != 0)
      return static_cast<size_t>(std::countr_zero(eighth));
  }
  int passes_left = kPasses;
  std::uint64_t blank_before = 0;  // the character before this chunk is a blank
  std::array<char, 64> padded;
  for (size_t base = 0; base < line.size(); base += 64) {
    const size_t length = std::min<size_t>(64, line.size() - base);
    const char* chunk = line.data() + base;
    if (length < 64) {
      padded.fill('\0');
      std::memcpy(padded.data(), chunk, length);
      chunk = padded.data();
    }
    const std::uint64_t blanks = platform::ByteMask64(chunk, ' ');
    std::uint64_t starts = ~blanks & (blanks << 1 | blank_before);
    if (length < 64)
      starts &= (std::uint64_t{1} << length) - 1;
    // The places are taken off one by one up to the one wanted: at most eight steps, which
    // cost less than a count of the bits where the processor is not known to count them.
    int found = 0;
    while (starts != 0 && found + 1 < passes_left) {
      starts &= starts - 1;
      ++found;
    }
    if (starts != 0)
      return base + static_cast<size_t>(std::countr_zero(starts));
    passes_left -= found;
    blank_before = blanks >> 63;
  }
  return line.size();
}

}  // namespace

int NumberField(std::string_view line, size_t first_column, size_t width) {
  // The fields of a sound log line, two digits or a blank and a digit, are read at once:
  // every counted line passes here twice.
  if (width == 2 && first_column > 0 && first_column < line.size()) {
    const char tens = line[first_column - 1];
    const char units = line[first_column];
    if (units >= '0' && units <= '9') {
      if (tens >= '0' && tens <= '9')
        return (tens - '0') * 10 + (units - '0');
      if (tens == ' ')
        return units - '0';
    }
  }
  std::string_view field = Field(line, first_column, width);
  size_t i = 0;
  while (i < field.size() && IsBlank(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  if (i == field.size())
    return 0;  // blanks only, a bare sign, or nothing at all
  // The log's fields are two columns wide; a field of more than nine digits counts as no
  // number rather than overflow an int.
  int value = 0;
  int digits = 0;
  for (; i < field.size(); ++i) {
    char c = field[i];
    if (c < '0' || c > '9' || ++digits > 9)
      return 0;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

int DayOfLine(std::string_view line) {
  return NumberField(line, 9, 2);
}

int HourOfLine(std::string_view line) {
  return NumberField(line, 12, 2);
}

int MonthOfLine(std::string_view line) {
  std::string_view field = Field(line, 5, 3);
  return field.size() == 3 ? NameNumber(field, kMonthNames) : 0;
}

int WeekdayOfLine(std::string_view line) {
  std::string_view field = Field(line, 1, 3);
  return field.size() == 3 ? NameNumber(field, kWeekdayNames) : 0;
}

std::int32_t TimeKey(std::string_view text) {
  // Every field is at most two columns wide (values -9 to 99), so the largest key that
  // any text can give, 12 99 99 99 99, stays well inside 32 bits. A text without a
  // month name keys as month 0, below every January stamp.
  std::int32_t month = MonthOfLine(text);
  std::int32_t day = NumberField(text, 9, 2);
  std::int32_t hour = NumberField(text, 12, 2);
  std::int32_t minute = NumberField(text, 15, 2);
  std::int32_t second = NumberField(text, 18, 2);
  return month * 100000000 + day * 1000000 + hour * 10000 + minute * 100 + second;
}

std::string_view TimeStampText(std::string_view line) {
  return line.substr(0, kStampWidth);
}

bool IsEvent(std::string_view line, std::string_view keyword) {
  constexpr size_t kEventIndex = 25;  // column 26
  const size_t length = keyword.size();
  if (length == 0 || line.size() < kEventIndex + length)
    return false;
  // Every line of the log passes through here, so the keyword's first and last letters,
  // which tell most events apart, are looked at before the whole word is compared, and
  // the comparisons are plain loops: a call would cost more than the short keyword.
  const char* at = line.data() + kEventIndex;
  if (((at[0] ^ keyword[0]) | (at[length - 1] ^ keyword[length - 1])) != 0)
    return false;
  if (!StartsWith(at, keyword))
    return false;
  // An earlier occurrence would begin in columns 1 to 25 with the keyword's first letter,
  // which most time stamps do not hold: one look at all 25 columns passes over them.
  if (platform::ByteMask16To32(line.data(), kEventIndex, keyword[0]) == 0)
    return true;
  for (size_t i = 0; i < kEventIndex; ++i) {
    if (line[i] == keyword[0] && StartsWith(line.data() + i, keyword))
      return false;
  }
  return true;
}

namespace {

std::uint64_t EightBytesAt(const char* p) {
  std::uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

}  // namespace

bool IsEvent(std::string_view line, const KeywordPattern& keyword) {
  constexpr size_t kEventIndex = 25;  // column 26
  // Eight bytes must be there to load at column 26 (and so at every column before it).
  if (keyword.length == 0 || line.size() < kEventIndex + 8) {
    char letters[8];
    for (size_t i = 0; i < keyword.length; ++i) {
      const size_t shift = std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i;
      letters[i] = static_cast<char>(keyword.bytes >> shift);
    }
    return IsEvent(line, std::string_view(letters, keyword.length));
  }
  const char* data = line.data();
  if ((EightBytesAt(data + kEventIndex) & keyword.mask) != keyword.bytes)
    return false;
  // An earlier occurrence begins in columns 1 to 25 with the keyword's first letter.
  const char first = static_cast<char>(
      std::endian::native == std::endian::little ? keyword.bytes : keyword.bytes >> 56);
  std::uint32_t firsts = platform::ByteMask16To32(data, kEventIndex, first);
  while (firsts != 0) {
    if ((EightBytesAt(data + std::countr_zero(firsts)) & keyword.mask) == keyword.bytes)
      return false;
    firsts &= firsts - 1;
  }
  return true;
}

size_t CallSignColumn(std::string_view keyword) {
  return 26 + keyword.size() + 1;
}

std::string_view WordAt(std::string_view line, size_t column) {
  if (column == 0 || column > line.size())
    return {};
  std::string_view rest = line.substr(column - 1);
  return rest.substr(0, rest.find(' '));
}

bool HoldsRefusedMarker(std::string_view line) {
  // Most lines hold no bracket at all: one vector look tells, where a search for the
  // marker would call for every line.
  return platform::HoldsByte(line.data(), line.size(), '(') &&
         line.find("(REJ)") != std::string_view::npos;
}

MessageType MessageKind(std::string_view line) {
  if (HoldsRefusedMarker(line))
    return MessageType::kRefused;
  const size_t i = NinthWordStart(line);
  if (i >= line.size())
    return MessageType::kOther;
  if (i + 1 < line.size() && line[i + 1] == '$')
    return MessageType::kBulletin;
  if (line[i] == 'P')
    return MessageType::kPrivate;
  if (line[i] == 'T')
    return MessageType::kTraffic;
  return MessageType::kOther;
}

ResumeScan::ResumeScan(platform::TextReader& log, std::string_view stored_stamp,
                       UnfinishedLine unfinished)
    : log_(log), unfinished_counts_(unfinished == UnfinishedLine::kCounted) {
  // A log whose only line is still being written holds no line yet.
  if (!ReadWholeLine(first_line_)) {
    done_ = true;
    return;
  }
  if (stored_stamp == kNoStamp || TimeKey(stored_stamp) <= TimeKey(first_line_)) {
    first_pending_ = true;
    return;
  }
  // The log began before the stored stamp: pass over the lines up to the one that holds
  // it. The first line's buffer serves for the search, so it costs no allocation.
  std::string& line = first_line_;
  while (line.find(stored_stamp) == std::string::npos) {
    if (!ReadWholeLine(line)) {
      // No line holds the stamp: the log was begun anew (a new year's log keys below
      // the old stamp). Count it all rather than lose lines.
      log_.Rewind();
      return;
    }
  }
}

bool ResumeScan::ReadWholeLine(std::string& line) {
  if (log_.AtEnd())
    return false;
  log_.ReadLine(line, kLogLineWidth);
  // The BBS appends to the log while it is read: a last line without its line end is
  // not a line yet. The next run counts it, whole.
  return log_.LastLineEnded() || unfinished_counts_;
}

bool ResumeScan::Next(std::string_view& line) {
  if (done_)
    return false;
  if (first_pending_) {
    first_pending_ = false;
    line = first_line_;
    return true;
  }
  if (!log_.AtEnd()) {
    line = log_.ReadLineView(scratch_, kLogLineWidth);
    if (log_.LastLineEnded() || unfinished_counts_)
      return true;
  }
  done_ = true;
  return false;
}

bool ResumeScan::Next(std::string& line) {
  if (done_)
    return false;
  if (first_pending_) {
    first_pending_ = false;
    line.assign(first_line_);
    return true;
  }
  if (ReadWholeLine(line))
    return true;
  done_ = true;
  return false;
}

}  // namespace common
