// A message file read into a StoredMessage and tried against selection lines.
//
// Input: one layout byte, then the message file; or the layout byte, selection lines,
// the part separator and the message file. A layout byte of 128 or more puts a long
// first line (which the reader passes over) in place of the message's own, so that the
// reader's buffer refills inside the message, and a long last line after it, so that the
// refill overwrites the whole buffer. The stored lines are checked against a
// plain model of the message's lines; without selection lines the message is tried
// against the line that selects every message.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_header.h"
#include "fuzz/fuzz_support.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"
#include "q7files/match.h"
#include "q7files/selection.h"
#include "q7files/stored_message.h"

namespace {

constexpr size_t kReaderBuffer = 1 << 17;  // the text reader's block size

// The lines that a message file should be stored as: the header line, line 3, the text
// after the forwarding lines that follow line 3 (at least two lines of it, and a third
// that may be the notice), 400 lines at most, each cut to 90 characters.
std::vector<std::string_view> ModelStoredLines(std::string_view file) {
  std::vector<std::string_view> lines = fuzz::DosTextLines(file);
  auto line = [&](size_t i) {
    return i < lines.size() ? lines[i].substr(0, 255) : std::string_view{};
  };
  std::vector<std::string_view> stored = {line(1), line(2)};
  size_t next = 3;
  while (line(next).starts_with("R:")) ++next;
  stored.push_back(line(next++));
  stored.push_back(line(next++));
  // Line `next` is the one in hand; lines 0 to `next` have been read.
  while (next + 1 < lines.size() && stored.size() < q7files::kMaxStoredLines - 1) {
    stored.push_back(line(next++));
  }
  stored.push_back(stored.size() == q7files::kMaxStoredLines - 1 ? q7files::kTruncationNotice
                                                                 : line(next));
  for (std::string_view& text : stored) text = text.substr(0, q7files::kStoredLineWidth);
  return stored;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  static const std::string path = (fuzz::ScratchDir() / "MSG00001").string();
  static platform::TextReader reader;  // one reader for every message, as the extractor keeps it
  static q7files::StoredMessage message;
  fuzz::ExactCopy input(data + 1, size - 1);
  std::vector<std::string_view> parts = fuzz::SplitParts(input.view(), 2);

  q7files::SelectionTable table;
  if (parts.size() == 2) {
    std::string_view lines = parts[0];
    while (!lines.empty()) {
      size_t end = lines.find('\n');
      fuzz::ExactCopy line(lines.substr(0, end).substr(0, 255));
      table.push_back(q7files::ParseSelectionLine(line.view()));
      lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
  } else {
    table.emplace_back();
  }
  std::string file = fuzz::BoundaryFiller(data[0], kReaderBuffer);
  if (file.empty()) {
    file = parts.back();
  } else {
    size_t first_end = parts.back().find('\n');
    if (first_end != std::string_view::npos)
      file.append(parts.back().substr(first_end + 1));
    // A second full block after it, so that a refill overwrites every place of the first.
    file.append("\r\n" + std::string(kReaderBuffer, 'y') + "\r\n");
  }
  fuzz::WriteWholeFile(path, file);

  try {
    fuzz::Check(reader.Open(path), "cannot open the message");
    q7files::ReadStoredMessage(reader, message);
  } catch (const platform::RunTimeError& error) {
    fuzz::Fail("run-time error " + std::to_string(error.number) + " at " + error.place);
  }
  reader.Close();

  const std::vector<std::string_view> expected = ModelStoredLines(file);
  fuzz::Check(message.LineCount() == expected.size(), "another number of stored lines");
  for (size_t i = 0; i < expected.size(); ++i) {
    fuzz::Check(message.Line(i) == expected[i], "a stored line differs from the message's");
  }
  std::vector<std::string_view> lines = fuzz::DosTextLines(file);
  std::string header_line(lines.size() > 1 ? lines[1].substr(0, 255) : std::string_view{});
  common::MessageHeader header = common::ParseHeaderLine(header_line);
  fuzz::Check(header.type == message.header.type && header.to == message.header.to &&
                  header.from == message.header.from && header.at == message.header.at &&
                  header.title == message.header.title,
              "the header is not the parse of the header line");

  std::optional<size_t> match =
      q7files::MessageMatcher(table).Match(message, "MSG00001", [&](std::string_view line) {
        fuzz::Check(line.starts_with(" ("), "a report line that does not begin with \" (\"");
      });
  if (parts.size() == 1) {
    fuzz::Check(match == size_t{0}, "the line that selects every message did not match");
  }
  fuzz::Check(!match || *match < table.size(), "a match past the table");
  return 0;
}
