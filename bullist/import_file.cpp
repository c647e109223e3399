#include "bullist/import_file.h"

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

ImportFile::ImportFile(std::string_view dos_path) : file_(dos_path) {
  for (std::string_view line : kHeadLines) file_.WriteLine(line);
}

void ImportFile::AppendBulletin(std::string_view header_line) {
  file_.WriteLine(header_line);
}

void ImportFile::Finish() {
  file_.WriteLine(kEndOfMessage);
  file_.Commit();
}

}  // namespace bullist
