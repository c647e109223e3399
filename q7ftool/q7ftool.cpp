#include "q7ftool/q7ftool.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/credits.h"
#include "common/message_file.h"
#include "common/sign_off.h"
#include "common/subdir_walk.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/dos_path.h"
#include "platform/held_dir.h"
#include "platform/open_directory.h"
#include "platform/run_time_error.h"
#include "platform/station_lock.h"
#include "platform/text_reader.h"
#include "q7ftool/message_age.h"
#include "q7ftool/section.h"

namespace q7ftool {
namespace {

constexpr std::string_view kUsage = "Usage: Q7FTOOL [days]    default: 30 days";
constexpr int kBadParameterExit = 2;

constexpr std::string_view kCredits[] = {
    "Q7FTOOL - keeps the sections of extracted message files",
    "Lists the msg*.dat files of each section under \\msys\\files in the",
    "section's .lst file, erases the files older than the age limit",
    "and records every erased message in the section's .del file.",
    kUsage,
    "One of the MSYS sysop utilities of QK0QVX.",
};

constexpr std::string_view kPasDir = "\\msys\\pas";

// Tells on standard error that the parameter is no age limit, before anything is touched.
int RefuseParameter(const std::string& parameter) {
  platform::FlushConsoles();
  std::fprintf(stderr, "Q7FTOOL: the age limit must be a whole number of days, not \"%s\"\n%s\n",
               parameter.c_str(), std::string(kUsage).c_str());
  std::fflush(stderr);
  return kBadParameterExit;
}

platform::DirEntry StampOf(const platform::OpenDirectory& dir, const std::string& name) {
  platform::DirEntry entry;
  if (!platform::StatEntryIn(dir, name, entry)) {
    throw platform::RunTimeError{platform::kFileNotFound, "find " + platform::EntryPath(dir, name)};
  }
  return entry;
}

void LookAfterMessage(const platform::OpenDirectory& dir, const std::string& name,
                      const SectionFiles& section, std::int32_t age_limit) {
  platform::TextReader message;
  common::OpenMessageFileIn(message, dir, name);
  const platform::DirEntry entry = StampOf(dir, name);
  platform::Screen().Line(StampLine(name, entry));
  std::int32_t age = AgeInDays(entry.stamp, platform::Now());
  EnsureDeletionList(section);
  std::string first_line = common::ReadMessageLine(message);
  message.Close();
  if (age <= age_limit) {
    KeepMessage(section, first_line);
  } else {
    DeleteMessage(section, dir, name, first_line);
  }
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  const std::optional<std::int32_t> age_limit = AgeLimitFromArgs(args);
  if (!age_limit)
    return RefuseParameter(args.front());
  common::ShowCredits(kCredits);

  // One more than the number of message files handled so far, over all sections.
  int file_counter = 1;

  common::SubdirWalk walk = common::MessageFileWalk("\\msys\\files", "\\MSYS\\files\\");
  walk.end_at_unreadable = true;
  // The section's path as the progress line shows it, for the lock's messages.
  std::string section_path;
  walk.progress_line = [&file_counter, &section_path](const std::string& path) {
    section_path = path;
    common::PrintProgressLine(common::CountedLead(file_counter), path);
  };
  walk.per_directory = [&file_counter, &section_path,
                        age_limit = *age_limit](common::DirectoryVisit& visit) {
    // A section at a time: another run, or q7files copying into it, waits until its lists
    // are rebuilt, while the other sections stay free. The walk has entered the section:
    // it is locked as the current directory, so that its name is never read as a path.
    const platform::StationLock lock = platform::TakeStationLock(".", section_path);
    // A section whose files cannot be listed keeps its lists as they are.
    std::vector<std::string> files;
    if (!visit.ListFiles(files))
      return;
    // The list files take the section's name as its directory has it on the disk, and
    // stand in that directory whatever the name holds.
    const SectionFiles section = FilesOfSection(visit.dir());
    // A section whose name leaves no room for its lists' ".lst" and ".del" cannot be
    // kept: it is named and passed over, so that the sections after it are still aged.
    const std::string section_name =
        std::filesystem::path(visit.dir().host_path()).filename().string();
    if (!platform::NameFitsIn(visit.dir(), section_name + ".lst")) {
      platform::ErrorConsole().Line("Directory " + section_path +
                                    " has too long a name for its lists; passed over.");
      return;
    }
    StartSectionList(section);
    for (const std::string& name : files) {
      LookAfterMessage(visit.dir(), name, section, age_limit);
      ++file_counter;
    }
  };
  walk.after_directory = [] { platform::ChangeDirOrThrow(kPasDir); };
  walk.end_action = [] {
    common::PrintSignOff();
    platform::ChangeDirOrThrow(kPasDir);
  };
  return common::RunSubdirWalk(walk);
}

}  // namespace q7ftool
