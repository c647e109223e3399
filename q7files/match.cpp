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

// The message's text in capitals, made once per message and only when a selection line
// asks for a text. Its lines stand where they stand in the message's own text.
class UpperText {
 public:
  explicit UpperText(const StoredMessage& message) : message_(message) {}
  std::string_view Line(size_t i) {
    if (!made_) {
      upper_ = UpperAscii(message_.text);
      made_ = true;
    }
    size_t begin = i == 0 ? 0 : message_.line_ends[i - 1];
    return std::string_view(upper_).substr(begin, message_.line_ends[i] - begin);
  }

 private:
  const StoredMessage& message_;
  std::string upper_;
  bool made_ = false;
};

// The value in capitals: as the selection line holds it, or made here for a line that was
// put together by hand.
std::string_view Capitals(std::string_view value, std::string_view upper_value,
                          std::string& made) {
  if (!IsAny(upper_value) || IsAny(value))
    return upper_value;
  made = UpperAscii(value);
  return made;
}

class LineTry {
 public:
  LineTry(std::string_view file_name, const ReportSink& report)
      : file_name_(file_name), report_(report) {}

  // One of the fields compared exactly: Type, To, From, At.
  bool Field(std::string_view value, std::string_view field, std::string_view label) {
    if (IsAny(value))
      return true;
    if (!FieldMatches(value, field))
      return false;
    report_(ReportLine(file_name_, label, value));
    return true;
  }

  bool Title(std::string_view value, std::string_view upper_value,
             const std::string& upper_title) {
    if (IsAny(value))
      return true;
    std::string made;
    upper_value = Capitals(value, upper_value, made);
    if (!OccursWithin(upper_value, upper_title))
      return false;
    report_(ReportLine(file_name_, kTitleLabel, upper_value));
    return true;
  }

  // Every stored line that holds the text gives a report line of its own.
  bool Text(std::string_view value, std::string_view upper_value, const StoredMessage& message,
            UpperText& upper_text) {
    if (IsAny(value))
      return true;
    std::string made;
    upper_value = Capitals(value, upper_value, made);
    bool found = false;
    for (size_t i = 0; i < message.LineCount(); ++i) {
      if (!OccursWithin(upper_value, upper_text.Line(i)))
        continue;
      report_(ReportLine(file_name_, kTextLabel, upper_value));
      found = true;
    }
    return found;
  }

 private:
  std::string_view file_name_;
  const ReportSink& report_;
};

}  // namespace

std::string ReportLine(std::string_view file_name, std::string_view label, std::string_view value) {
  std::string line = " (";
  if (file_name.size() < kNameColumns)
    line.append(kNameColumns - file_name.size(), ' ');
  line.append(file_name);
  line.append(label);
  line.append(value);
  return line;
}

bool FieldMatches(std::string_view value, std::string_view field) {
  return WithoutTrailingBlanks(value) == WithoutTrailingBlanks(field);
}

bool OccursWithin(std::string_view upper_value, std::string_view upper_text) {
  return !upper_text.empty() && upper_text.find(upper_value) != std::string_view::npos;
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  // Without a branch, so that the compiler can work on many characters at once: the
  // whole text of every message passes through here when a selection asks for a text.
  for (char& c : upper) {
    unsigned char byte = static_cast<unsigned char>(c);
    bool small_letter = static_cast<unsigned char>(byte - 'a') < 26;
    c = static_cast<char>(byte ^ (small_letter << 5));
  }
  return upper;
}

std::optional<size_t> MatchMessage(const StoredMessage& message, std::string_view file_name,
                                   const SelectionTable& table, const ReportSink& report) {
  const common::MessageHeader& header = message.header;
  std::string upper_title = UpperAscii(header.title);
  UpperText upper_text(message);
  for (size_t i = 0; i < table.size(); ++i) {
    const SelectionLine& selection = table[i];
    LineTry attempt(file_name, report);
    // Every criterion is tried, also after one has failed, so that the report shows all
    // that the line meets.
    MatchFlags flags(kNoneMet);
    if (attempt.Field(selection.type, header.type, kTypeLabel))
      flags[0] = 'Y';
    if (attempt.Field(selection.to, header.to, kToLabel))
      flags[1] = 'Y';
    if (attempt.Field(selection.from, header.from, kFromLabel))
      flags[2] = 'Y';
    if (attempt.Field(selection.at, header.at, kAtLabel))
      flags[3] = 'Y';
    if (attempt.Title(selection.title, selection.upper_title, upper_title))
      flags[4] = 'Y';
    if (attempt.Text(selection.text, selection.upper_text, message, upper_text))
      flags[5] = 'Y';
    if (flags == kAllMet)
      return i;
  }
  return std::nullopt;
}

}  // namespace q7files
