#include "common/message_file.h"

#include "platform/dos_path.h"
#include "platform/run_time_error.h"

namespace common {

void OpenMessageFile(platform::TextReader& reader, std::string_view name) {
  if (!reader.Open(name)) {
    auto host = platform::HostPath(name);
    platform::ThrowFromErrno(reader.error(), "open", std::string(name),
                             host ? host->string() : std::string(name));
  }
}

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
  return line.starts_with("R:");
}

}  // namespace common
