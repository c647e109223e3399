#include "q7files/stored_message.h"

#include "common/message_file.h"
#include "platform/text_reader.h"

namespace q7files {

std::vector<std::string> StoredMessage::Lines() const {
  std::vector<std::string> lines;
  for (size_t i = 0; i < LineCount(); ++i) lines.emplace_back(Line(i));
  return lines;
}

void ReadStoredMessage(platform::TextReader& file, StoredMessage& message) {
  message.Clear();
  std::string header_line = common::ReadHeaderLine(file);
  message.header = common::ParseHeaderLine(header_line);
  message.Store(header_line);
  // The lines after the header are taken as views into the reader's buffer (each is
  // stored before the next read), which saves a copy of every line of every message.
  std::string scratch;
  auto next_line = [&file, &scratch] {
    return file.ReadLineView(scratch, common::kMessageLineWidth);
  };
  std::string_view line = next_line();  // line 3
  message.Store(line);

  line = next_line();
  while (common::IsForwardingLine(line)) line = next_line();
  // Two lines are stored whatever is left of the file, and a third one below, so that a
  // copy never has fewer than five lines.
  message.Store(line);
  line = next_line();
  message.Store(line);
  line = next_line();

  // The line in hand is stored before AtEnd is asked: AtEnd may refill the buffer that
  // the line is a view into.
  while (true) {
    // The 400th line is always the notice, also when the file ends with that very line.
    if (message.LineCount() == kMaxStoredLines - 1) {
      message.Store(kTruncationNotice);
      return;
    }
    message.Store(line);
    if (file.AtEnd())
      return;
    line = next_line();
  }
}

}  // namespace q7files
