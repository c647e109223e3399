#include "q7files/selection.h"

#include <algorithm>
#include <optional>

#include "platform/run_time_error.h"
#include "platform/text_reader.h"
#include "q7files/match.h"

namespace q7files {
namespace {

constexpr size_t kTypeWidth = 2;
constexpr size_t kCallWidth = 6;
constexpr size_t kFileNameWidth = 8;
constexpr size_t kSearchWidth = 20;

// The rest of the line after the first occurrence of `key`, case included.
std::optional<std::string_view> AfterKey(std::string_view line, std::string_view key) {
  size_t at = line.find(key);
  if (at == std::string_view::npos)
    return std::nullopt;
  return line.substr(at + key.size());
}

std::string UpTo(std::string_view rest, char end, size_t width) {
  return std::string(rest.substr(0, std::min(rest.find(end), width)));
}

// An At value ends after the first blank or full stop, which stays part of it, so that
// "ABCDE." and "ABCDE " can stand for a five-letter BBS name.
std::string AtValue(std::string_view rest) {
  size_t end = rest.find_first_of(" .");
  if (end != std::string_view::npos)
    rest = rest.substr(0, end + 1);
  return std::string(rest.substr(0, kCallWidth));
}

// Titles and texts are written in double quotes; the character after "=" is passed over
// whatever it is, and the next double quote ends the value.
std::string QuotedValue(std::string_view rest) {
  if (!rest.empty())
    rest.remove_prefix(1);
  return UpTo(rest, '"', kSearchWidth);
}

}  // namespace

SelectionLine ParseSelectionLine(std::string_view line) {
  SelectionLine selection;
  if (auto rest = AfterKey(line, "TYPE="))
    selection.type = UpTo(*rest, ' ', kTypeWidth);
  if (auto rest = AfterKey(line, "TO="))
    selection.to = UpTo(*rest, ' ', kCallWidth);
  if (auto rest = AfterKey(line, "FROM="))
    selection.from = UpTo(*rest, ' ', kCallWidth);
  if (auto rest = AfterKey(line, "AT="))
    selection.at = AtValue(*rest);
  if (auto rest = AfterKey(line, "FILENAME=")) {
    selection.file_name = UpTo(*rest, ' ', kFileNameWidth);
  }
  if (auto rest = AfterKey(line, "TITLE="))
    selection.title = QuotedValue(*rest);
  if (auto rest = AfterKey(line, "TEXT="))
    selection.text = QuotedValue(*rest);
  // The path runs to the end of the line. It is not cut to the old 40 columns: a cut
  // path would name another directory, or a file beside the one intended.
  if (auto rest = AfterKey(line, "PATH="))
    selection.path = std::string(*rest);
  selection.upper_title = UpperAscii(selection.title);
  selection.upper_text = UpperAscii(selection.text);
  return selection;
}

SelectionTable ReadSelections(std::string_view control_file) {
  platform::TextReader file;
  if (!file.Open(control_file)) {
    throw platform::ErrorAt(platform::kFileNotFound, "open", control_file,
                            std::string(control_file));
  }
  SelectionTable table;
  // Each line is used only once the next one has been read, so the file's last line
  // never becomes a selection line.
  std::string line = file.ReadLine();
  while (!file.AtEnd()) {
    table.push_back(ParseSelectionLine(line));
    line = file.ReadLine();
  }
  return table;
}

}  // namespace q7files
