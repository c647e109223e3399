// The in-memory copy of one message file, as the extractor tests and copies it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/message_header.h"
#include "platform/text_reader.h"

namespace q7files {

inline constexpr size_t kStoredLineWidth = 90;
inline constexpr size_t kMaxStoredLines = 400;
inline constexpr std::string_view kTruncationNotice = "File truncated at 400 lines";

// The stored lines are the header line, line 3, then the text without the forwarding
// lines that follow line 3 directly: at least 5 and at most 400 lines of at most 90
// characters. They stand one after another in one text, so that reading a message
// reuses the room of the one before.
struct StoredMessage {
  std::string text;
  std::vector<size_t> line_ends;  // the end of each line in `text`
  common::MessageHeader header;   // taken from the header line as read, before the cut

  size_t LineCount() const { return line_ends.size(); }
  std::string_view Line(size_t i) const {
    size_t begin = i == 0 ? 0 : line_ends[i - 1];
    return std::string_view(text).substr(begin, line_ends[i] - begin);
  }
  void Clear() {
    text.clear();
    line_ends.clear();
  }
  void Store(std::string_view line) {
    text.append(line.substr(0, kStoredLineWidth));
    line_ends.push_back(text.size());
  }
  std::vector<std::string> Lines() const;
};

// Reads a message file that `file` has just opened into `message`.
void ReadStoredMessage(platform::TextReader& file, StoredMessage& message);

}  // namespace q7files
