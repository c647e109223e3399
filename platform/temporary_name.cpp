/*
 * Puts the writer's process id into a temporary's name, so that a later run can parse it back and
 * ask the kernel whether that process still exists.
 */
#include "platform/temporary_name.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace platform {
namespace {

constexpr size_t kLongestEntryName = 255;
constexpr std::string_view kEnd = ".tmp";

std::string TemporaryStem(std::string_view name) {
  // The room is 15 bytes, so the stem keeps at most 240, its leading dot included.
  constexpr size_t kRoomForPid = sizeof(".4294967295.tmp") - 1;
  return ("." + std::string(name)).substr(0, kLongestEntryName - kRoomForPid);
}

// Signal 0 only probes: EPERM means a live process of another user, so ESRCH alone counts as gone.
bool RunIsGone(long pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string TemporaryNameFor(std::string_view name) {
  return TemporaryStem(name) + "." + std::to_string(::getpid()) + std::string(kEnd);
}

long PidOfTemporary(std::string_view entry) {
  if (entry.size() < 8 || entry[0] != '.' || !entry.ends_with(kEnd))
    return 0;
  entry.remove_suffix(kEnd.size());
  // The last dot splits off the number: ".a.b.12.tmp" gives 12.
  size_t dot = entry.rfind('.');
  if (dot == 0 || dot == std::string_view::npos)
    return 0;
  std::string_view digits = entry.substr(dot + 1);
  pid_t pid = 0;
  const char* end = digits.data() + digits.size();
  auto [stop, failed] = std::from_chars(digits.data(), end, pid);
  return failed == std::errc() && stop == end && !digits.empty() && pid > 0 ? pid : 0;
}

bool IsLeftOverTemporaryOf(std::string_view entry, std::string_view name) {
  const long pid = PidOfTemporary(entry);
  // Rebuilding the name rejects what the parser lets through, such as a pid written 007.
  return pid > 0 && entry == TemporaryStem(name) + "." + std::to_string(pid) + std::string(kEnd) &&
         RunIsGone(pid);
}

bool IsLeftOverTemporary(std::string_view entry) {
  return RunIsGone(PidOfTemporary(entry));
}

}  // namespace platform
