#include "q7files/match.h"

namespace q7files {
namespace {

constexpr size_t kNameColumns = 13;

std::string_view WithoutTrailingBlanks(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool IsAny(std::string_view value) {
  return value == kAnyValue;
}

// The value in capitals: as the selection line holds it, or made here for a line that was
// put together by hand.
std::string_view Capitals(std::string_view value, std::string_view upper_value, std::string& made) {
  if (!IsAny(upper_value) || IsAny(value))
    return upper_value;
  UpperAsciiInto(value, made);
  return made;
}

// How many of the lines hold `value`, found by one search through the whole text (the
// lines stand one after another in `text` and end at `line_ends`). A line that holds it
// twice counts once; an occurrence across a line end belongs to neither line.
size_t LinesHolding(std::string_view text, const std::vector<size_t>& line_ends,
                    std::string_view value) {
  size_t count = 0;
  size_t line = 0;
  size_t from = 0;
  for (size_t at; (at = text.find(value, from)) != std::string_view::npos;) {
    while (line < line_ends.size() && line_ends[line] <= at) ++line;
    if (line == line_ends.size())
      break;
    if (at + value.size() > line_ends[line]) {
      from = at + 1;
      continue;
    }
    ++count;
    from = line_ends[line];
  }
  return count;
}

size_t NonEmptyLines(const StoredMessage& message) {
  size_t count = 0;
  for (size_t i = 0; i < message.LineCount(); ++i) count += !message.Line(i).empty();
  return count;
}

}  // namespace

MessageMatcher::MessageMatcher(const SelectionTable& table) : table_(table) {}

void MessageMatcher::Report(std::string_view label, std::string_view value) {
  MakeReportLine(report_line_, file_name_, label, value);
  (*report_)(report_line_);
}

// One of the fields compared exactly: Type, To, From, At.
bool MessageMatcher::Field(std::string_view value, std::string_view field, std::string_view label) {
  if (IsAny(value))
    return true;
  if (!FieldMatches(value, field))
    return false;
  Report(label, value);
  return true;
}

bool MessageMatcher::Title(const SelectionLine& selection) {
  if (IsAny(selection.title))
    return true;
  std::string_view upper_value = Capitals(selection.title, selection.upper_title, made_value_);
  if (!OccursWithin(upper_value, upper_title_))
    return false;
  Report(kTitleLabel, upper_value);
  return true;
}

// Every stored line that holds the text gives a report line of its own.
bool MessageMatcher::Text(const SelectionLine& selection) {
  if (IsAny(selection.text))
    return true;
  std::string_view upper_value = Capitals(selection.text, selection.upper_text, made_value_);
  // The text in capitals is made once per message, and only when a line asks for a text.
  if (!upper_text_made_) {
    UpperAsciiInto(message_->text, upper_text_);
    upper_text_made_ = true;
  }
  size_t lines = upper_value.empty() ? NonEmptyLines(*message_)
                                     : LinesHolding(upper_text_, message_->line_ends, upper_value);
  for (size_t i = 0; i < lines; ++i) Report(kTextLabel, upper_value);
  return lines > 0;
}

std::optional<size_t> MessageMatcher::Match(const StoredMessage& message,
                                            std::string_view file_name, const ReportSink& report) {
  message_ = &message;
  file_name_ = file_name;
  report_ = &report;
  const common::MessageHeader& header = message.header;
  UpperAsciiInto(header.title, upper_title_);
  upper_text_made_ = false;
  for (size_t i = 0; i < table_.size(); ++i) {
    const SelectionLine& selection = table_[i];
    // Every criterion is tried, also after one has failed, so that the report shows all
    // that the line meets.
    MatchFlags flags(kNoneMet);
    if (Field(selection.type, header.type, kTypeLabel))
      flags[0] = 'Y';
    if (Field(selection.to, header.to, kToLabel))
      flags[1] = 'Y';
    if (Field(selection.from, header.from, kFromLabel))
      flags[2] = 'Y';
    if (Field(selection.at, header.at, kAtLabel))
      flags[3] = 'Y';
    if (Title(selection))
      flags[4] = 'Y';
    if (Text(selection))
      flags[5] = 'Y';
    if (flags == kAllMet)
      return i;
  }
  return std::nullopt;
}

void MakeReportLine(std::string& line, std::string_view file_name, std::string_view label,
                    std::string_view value) {
  line.assign(" (");
  if (file_name.size() < kNameColumns)
    line.append(kNameColumns - file_name.size(), ' ');
  line.append(file_name);
  line.append(label);
  line.append(value);
}

bool FieldMatches(std::string_view value, std::string_view field) {
  return WithoutTrailingBlanks(value) == WithoutTrailingBlanks(field);
}

bool OccursWithin(std::string_view upper_value, std::string_view upper_text) {
  return !upper_text.empty() && upper_text.find(upper_value) != std::string_view::npos;
}

void UpperAsciiInto(std::string_view text, std::string& upper) {
  upper.assign(text);
  // Without a branch, so that the compiler can work on many characters at once: the
  // whole text of every message passes through here when a selection asks for a text.
  for (char& c : upper) {
    unsigned char byte = static_cast<unsigned char>(c);
    bool small_letter = static_cast<unsigned char>(byte - 'a') < 26;
    c = static_cast<char>(byte ^ (small_letter << 5));
  }
}

std::string UpperAscii(std::string_view text) {
  std::string upper;
  UpperAsciiInto(text, upper);
  return upper;
}

}  // namespace q7files
