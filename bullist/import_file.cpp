#include "bullist/import_file.h"

#include <filesystem>

#include "platform/dos_path.h"
#include "platform/run_time_error.h"

namespace bullist {
namespace {

constexpr std::string_view kHeadLines[] = {
    "sb all @home",
    "Bulletin listing for BBS today",
    "Bulletin Listing for BBS (last 24 hours of operation",
    "",
};

constexpr std::string_view kEndOfMessage = "/EX";

}  // namespace

std::string ImportPathFromArgs(const std::vector<std::string>& args) {
  return args.size() == 1 ? args[0] : std::string(kDefaultImportPath);
}

ImportFile::ImportFile(std::string_view dos_path) {
  try {
    // The BBS takes the listing from this very name: a link found there (planted, or left
    // over) is replaced, never written through to a file elsewhere.
    file_.emplace(dos_path, platform::ReplacementFile::Links::kThisName);
  } catch (platform::RunTimeError& error) {
    // The file that cannot be made is the import file: the report names it, not the
    // temporary that was tried beside it.
    if (auto host = platform::HostPath(dos_path)) {
      std::error_code ignored;
      error.host_path = std::filesystem::absolute(*host, ignored).string();
    }
    throw;
  }
  for (std::string_view line : kHeadLines) file_->WriteLine(line);
}

void ImportFile::AppendBulletin(std::string_view header_line) {
  file_->WriteLine(header_line);
}

void ImportFile::Finish() {
  file_->WriteLine(kEndOfMessage);
  file_->Commit();
}

}  // namespace bullist
