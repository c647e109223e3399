#include "q7files/stored_message.h"

#include "common/message_file.h"

namespace q7files {

std::vector<std::string> StoredMessage::Lines() const {
  std::vector<std::string> lines;
  for (size_t i = 0; i < LineCount(); ++i) lines.emplace_back(Line(i));
  return lines;
}

void ReadStoredMessage(platform::TextReader& file, StoredMessage& message) {
  message.Clear();
  std::string line = common::ReadHeaderLine(file);
  message.header = common::ParseHeaderLine(line);
  message.Store(line);
  common::ReadMessageLine(file, line);  // line 3
  message.Store(line);

  common::ReadMessageLine(file, line);
  while (common::IsForwardingLine(line)) common::ReadMessageLine(file, line);
  // Two lines are stored whatever is left of the file, and a third one below, so that a
  // copy never has fewer than five lines.
  message.Store(line);
  common::ReadMessageLine(file, line);
  message.Store(line);
  common::ReadMessageLine(file, line);

  while (!file.AtEnd() && message.LineCount() < kMaxStoredLines - 1) {
    message.Store(line);
    common::ReadMessageLine(file, line);
  }
  // The 400th line is always the notice, also when the file ends with that very line.
  message.Store(message.LineCount() == kMaxStoredLines - 1 ? kTruncationNotice
                                                           : std::string_view(line));
}

}  // namespace q7files
