/*
 * Words the refusals: RefusedBeforeOpening looks at what stands at the path and hands both its
 * refusals to CannotRead, so they begin alike.
 */
#include "check/reasons.h"

#include <cerrno>
#include <system_error>

#include "platform/dos_path.h"
#include "platform/file_names.h"
#include "platform/run_time_error.h"

namespace check {

std::string CannotRead(std::string_view what, std::string_view dos_path, int error_number) {
  std::string text =
      "cannot read " + std::string(what) + (what.empty() ? "" : " ") + platform::HostText(dos_path);
  if (error_number != 0)
    text += ": " + std::generic_category().message(error_number);
  // A file standing where a directory is expected gives ENOTDIR, so it counts as not found too.
  if ((error_number == ENOENT || error_number == ENOTDIR) && platform::NamesDriveCRoot(dos_path) &&
      platform::DriveCIsLinuxRoot())
    text += " (DOS_ROOT is not set, so C:\\ is /)";
  return text;
}

std::string RefusedBeforeOpening(std::string_view what, std::string_view dos_path) {
  if (platform::IsDirectory(dos_path))
    return CannotRead(what, dos_path, EISDIR);
  // 0 keeps the system's words out.
  if (platform::IsSpecialFile(dos_path))
    return CannotRead(what, dos_path, 0) + ": it is no plain file";
  return {};
}

}  // namespace check
