#include "common/log_line.h"

#include <array>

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

// 1-based position of a three-letter name among `names`, 0 when it is none of them.
template <size_t N>
int NameNumber(std::string_view field, const std::array<std::string_view, N>& names) {
  for (size_t i = 0; i < N; ++i) {
    if (field == names[i])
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

}  // namespace

int NumberField(std::string_view line, size_t first_column, size_t width) {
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
  // An earlier occurrence would begin in columns 1 to 25.
  for (size_t i = 0; i < kEventIndex; ++i) {
    if (line[i] == keyword[0] && StartsWith(line.data() + i, keyword))
      return false;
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

char MessageKind(std::string_view line) {
  if (line.find("(REJ)") != std::string_view::npos)
    return 'R';
  size_t i = 0;
  for (int word = 1; word < 9; ++word) {
    while (i < line.size() && !IsBlank(line[i])) ++i;
    while (i < line.size() && IsBlank(line[i])) ++i;
  }
  if (i >= line.size())
    return 'X';
  if (i + 1 < line.size() && line[i + 1] == '$')
    return 'B';
  if (line[i] == 'P')
    return 'P';
  if (line[i] == 'T')
    return 'T';
  return 'X';
}

ResumeScan::ResumeScan(platform::TextReader& log, std::string_view stored_stamp) : log_(log) {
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
  return log_.LastLineEnded();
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
    if (log_.LastLineEnded())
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
