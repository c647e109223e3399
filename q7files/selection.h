// The extractor's control file "q7files.dat": one selection line per text line, each
// naming by keys ("TYPE=", "TITLE=", ...) which messages to copy and where to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace q7files {

// A criterion that every message meets; also the file name of a copy that keeps the
// message file's own name.
inline constexpr std::string_view kAnyValue = "~";
inline constexpr std::string_view kDefaultPath = "c:\\msys\\mail.bak\\";
inline constexpr std::string_view kControlFile = "q7files.dat";

struct SelectionLine {
  std::string type{kAnyValue};       // at most 2 characters
  std::string to{kAnyValue};         // at most 6
  std::string from{kAnyValue};       // at most 6
  std::string at{kAnyValue};         // at most 6, the blank or full stop that ends it included
  std::string file_name{kAnyValue};  // at most 8
  std::string title{kAnyValue};      // at most 20
  std::string text{kAnyValue};       // at most 20
  std::string path{kDefaultPath};    // the prefix of the copy's name
  // Title and text in capitals, made once here rather than for every message.
  std::string upper_title{kAnyValue};
  std::string upper_text{kAnyValue};
};

// The selection lines in file order. It holds every line of the file: the old limit of
// 100 lines is not kept, so that no selection of a longer file is silently lost.
using SelectionTable = std::vector<SelectionLine>;

// The selection line that one line of the control file gives.
SelectionLine ParseSelectionLine(std::string_view line);

// Reads the control file from the current directory. Its last line is read but never
// used. A file that cannot be opened ends the program with run-time error 2.
SelectionTable ReadSelections(std::string_view control_file = kControlFile);

}  // namespace q7files
