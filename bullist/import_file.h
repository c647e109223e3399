// The import file from which the BBS posts the bulletin listing: a message to all users
// whose text is one header line per listed bulletin, ended by "/EX".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/replacement_file.h"

namespace bullist {

inline constexpr std::string_view kDefaultImportPath = "\\msys\\a-import.txt";

// The one parameter names the import file; none, or more than one, gives the default.
std::string ImportPathFromArgs(const std::vector<std::string>& args);

// The import file of one run. It is built beside the old one and takes its place only when
// it ends with "/EX": the BBS never finds a listing cut short, and a run that fails leaves
// the import file of the run before (or none) as it was.
class ImportFile {
 public:
  // Begins the new file with its four head lines; run-time error when it cannot be
  // created. The place is fixed here, before the walk changes directory.
  explicit ImportFile(std::string_view dos_path);

  void AppendBulletin(std::string_view header_line);
  // Appends the end of the message, "/EX", and puts the file in its place.
  void Finish();

 private:
  std::optional<platform::ReplacementFile> file_;
};

}  // namespace bullist
