// Testing a stored message against the selection lines, with a report line on the
// console for every criterion that a tried line meets.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q7files/selection.h"
#include "q7files/stored_message.h"

namespace q7files {

inline constexpr std::string_view kTypeLabel = ") - Matching msg TYPE:    ";
inline constexpr std::string_view kToLabel = ") - Matching TO:          ";
inline constexpr std::string_view kFromLabel = ") - Matching FROM:        ";
inline constexpr std::string_view kAtLabel = ") - Matching AT:          ";
inline constexpr std::string_view kTitleLabel = ") - Matching in Title:    ";
inline constexpr std::string_view kTextLabel = ") - Matching in text:     ";

// One character per criterion (Type, To, From, At, Title, Text): "N" until it is met.
using MatchFlags = std::string;
inline constexpr std::string_view kNoneMet = "NNNNNN";
inline constexpr std::string_view kAllMet = "YYYYYY";

using ReportSink = std::function<void(std::string_view line)>;

// " (", the file name right-aligned in 13 columns, the label and the value, into `line`,
// whose room is reused.
void MakeReportLine(std::string& line, std::string_view file_name, std::string_view label,
                    std::string_view value);

// True when a Type, To, From or At value names the header field. Trailing blanks are
// ignored on both sides, so that "FROM=ABC" meets the blank-filled field "ABC   " and
// "TYPE=P" meets "P "; every value that meets a field exactly still does.
bool FieldMatches(std::string_view value, std::string_view field);

// True when `value` occurs within `text` after the letters a-z of both are made capitals.
// An empty value occurs within every text but an empty one.
bool OccursWithin(std::string_view upper_value, std::string_view upper_text);

// The letters a-z made capitals, nothing else changed.
std::string UpperAscii(std::string_view text);
// The same into `upper`, whose room is reused.
void UpperAsciiInto(std::string_view text, std::string& upper);

// Tests message after message against one table, reusing its room for the capitals and
// the report lines from one message to the next.
class MessageMatcher {
 public:
  explicit MessageMatcher(const SelectionTable& table);  // the table must outlive it

  // Tries the selection lines in table order and returns the index of the first that the
  // message meets in full, or none. `report` receives the report lines.
  std::optional<size_t> Match(const StoredMessage& message, std::string_view file_name,
                              const ReportSink& report);

 private:
  bool Field(std::string_view value, std::string_view field, std::string_view label);
  bool Title(const SelectionLine& selection);
  bool Text(const SelectionLine& selection);
  void Report(std::string_view label, std::string_view value);

  const SelectionTable& table_;
  const StoredMessage* message_ = nullptr;
  std::string_view file_name_;
  const ReportSink* report_ = nullptr;
  std::string upper_title_;
  std::string upper_text_;
  bool upper_text_made_ = false;
  std::string made_value_;  // a value in capitals for a line put together by hand
  std::string report_line_;
};

}  // namespace q7files
