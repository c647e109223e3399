/*
 * Looks up the translated host path without following a final symbolic link, so a dangling link
 * counts as existing too.
 */
#include "kwb/files.h"

#include <filesystem>
#include <system_error>

#include "platform/dos_path.h"

namespace kwb {

bool NamesExistingEntry(std::string_view dos_path) {
  auto host = platform::HostPath(dos_path);
  if (!host)
    return false;
  std::error_code ec;
  return std::filesystem::symlink_status(*host, ec).type() !=
             std::filesystem::file_type::not_found &&
         !ec;
}

}  // namespace kwb
