/*
 * Opens a message file and reads its lines through the caller's reader, whose position carries
 * over from call to call, so the header has to be taken before any other line is read.
 */
#include "common/message_file.h"

#include "platform/open_directory.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"

namespace common {

void OpenMessageFileIn(platform::TextReader& reader, const platform::OpenDirectory& dir,
                       std::string_view name) {
  if (!reader.OpenIn(dir, name)) {
    platform::ThrowFromErrno(reader.error(), "open", reader.name(), reader.name());
  }
}

std::string ReadMessageLine(platform::TextReader& reader) {
  return reader.ReadLine(kMessageLineWidth);
}

void ReadMessageLine(platform::TextReader& reader, std::string& line) {
  reader.ReadLine(line, kMessageLineWidth);
}

std::string ReadHeaderLine(platform::TextReader& reader) {
  reader.SkipLine();
  return ReadMessageLine(reader);
}

bool IsForwardingLine(std::string_view line) {
  // The match is case-sensitive, and a line shorter than two characters gives false.
  return line.starts_with("R:");
}

}  // namespace common
