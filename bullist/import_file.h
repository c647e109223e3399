// The import file from which the BBS posts the bulletin listing: a message to all users
// whose text is one header line per listed bulletin, ended by "/EX".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bullist {

inline constexpr std::string_view kDefaultImportPath = "\\msys\\a-import.txt";

// The one parameter names the import file; none, or more than one, gives the default.
std::string ImportPathFromArgs(const std::vector<std::string>& args);

// The import file of one run. Every write opens the file, appends and closes it again, so
// that the file on disk is complete after each step.
class ImportFile {
 public:
  // Creates the file anew with its four head lines; run-time error when it cannot.
  static ImportFile Create(std::string_view dos_path);

  void AppendBulletin(std::string_view header_line) const;
  // Appends the end of the message, "/EX".
  void Finish() const;

 private:
  explicit ImportFile(std::string path) : path_(std::move(path)) {}
  void AppendLine(std::string_view line) const;

  std::string path_;  // where the file was created, fixed before the walk changes directory
};

}  // namespace bullist
