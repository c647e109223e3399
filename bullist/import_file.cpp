#include "bullist/import_file.h"

#include "platform/dos_path.h"
#include "platform/text_file.h"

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

ImportFile ImportFile::Create(std::string_view dos_path) {
  platform::FileWriter out = platform::FileWriter::CreateOrThrow(dos_path);
  for (std::string_view line : kHeadLines) out.WriteLine(line);
  out.Close();
  // A relative path would name another file in each backup directory that the walk
  // enters; the file just created is the one every later line belongs in.
  return ImportFile(out.host_path().string());
}

void ImportFile::AppendBulletin(std::string_view header_line) const {
  AppendLine(header_line);
}

void ImportFile::Finish() const {
  AppendLine(kEndOfMessage);
}

void ImportFile::AppendLine(std::string_view line) const {
  platform::FileWriter out = platform::FileWriter::AppendOrThrow(path_);
  out.WriteLine(line);
  out.Close();
}

}  // namespace bullist
