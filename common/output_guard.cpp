#include "common/output_guard.h"

#include <filesystem>
#include <system_error>

#include "platform/dos_path.h"

namespace fs = std::filesystem;

namespace common {
namespace {

fs::path DirectoryOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The name that writing `path` creates: the target of a dangling link, else the path.
fs::path CreatedName(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec))
    return path;
  fs::path target = fs::read_symlink(path, ec);
  if (ec)
    return path;
  return target.is_absolute() ? target : DirectoryOf(path) / target;
}

bool SameEntry(const fs::path& a, const fs::path& b) {
  return platform::SameHostFile(DirectoryOf(a), DirectoryOf(b)) &&
         platform::SameNameIgnoringCase(a.filename().string(), b.filename().string());
}

}  // namespace

bool WouldWriteOver(std::string_view output, std::string_view input) {
  if (platform::SameFile(output, input))
    return true;
  auto host_output = platform::HostPath(output);
  auto host_input = platform::HostPath(input);
  if (!host_output || !host_input)
    return false;
  std::error_code ec;
  if (fs::exists(*host_input, ec) || ec)
    return false;  // an existing input is the same file only by device and inode
  return SameEntry(CreatedName(*host_output), *host_input);
}

}  // namespace common
