#include "q7files/extract_run.h"

#include <filesystem>
#include <map>

#include "common/message_file.h"
#include "common/sign_off.h"
#include "common/subdir_walk.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/run_time_error.h"
#include "platform/station_lock.h"
#include "platform/text_file.h"
#include "q7files/copy.h"
#include "q7files/match.h"
#include "q7files/selection.h"
#include "q7files/stored_message.h"

namespace q7files {

const std::vector<std::string_view> kCredits = {
    "Q7FILES - copies selected MSYS messages into plain files",
    "One of the sysop utilities of the QK0QVX packet-radio BBS suite",
    "Selection lines come from q7files.dat in the current directory",
    "Messages are read from the MSG* directories under \\msys\\mail.bak",
    "Free for amateur radio use; it comes with no warranty",
    "73 and good DX!",
};

namespace {

constexpr int kCreditsPauseMs = 1000;

void PrintCredits() {
  for (std::string_view line : kCredits) platform::Screen().Line(line);
  platform::Pause(kCreditsPauseMs);
}

// What the walk needs from one directory to the next: the table, and a reader and a
// message whose buffers are reused for every file.
class Extractor {
 public:
  explicit Extractor(SelectionTable table) : table_(std::move(table)), matcher_(table_) {}
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  // The path of the progress line is the directory that is entered next.
  void ProgressLine(const std::string& path) {
    platform::Screen().Line(std::string(kProgressStars) + path);
    current_dir_ = path;
  }

  void HandleDirectory() {
    // The search gives each name exactly as it stands on the disk, so the file is opened
    // by that name in the directory held open, which spares the case-insensitive lookup
    // (and the walk along the whole path) for every file. The path is the one the walk
    // entered, mapped as the copies' paths are, so that the two compare.
    auto host_dir = platform::HostPath(current_dir_.empty() ? "." : current_dir_);
    std::filesystem::path dir_path = host_dir ? *host_dir : std::filesystem::path(".");
    platform::OpenDirectory dir(dir_path);
    if (!dir.IsOpen())
      platform::ThrowFromErrno(dir.error(), "open", current_dir_, dir_path.string());
    SelfCopyCheck self_copy(host_dir ? *host_dir : std::filesystem::path());
    for (const std::string& name : common::FindMessageFiles("*.*")) {
      HandleMessage(dir, name, self_copy);
    }
  }

  void End() {
    common::PrintSignOff();
    platform::ChangeDirOrThrow(kBackupDir);
  }

 private:
  void HandleMessage(const platform::OpenDirectory& dir, const std::string& name,
                     SelfCopyCheck& self_copy) {
    common::OpenMessageFileIn(file_, dir, name);
    ReadStoredMessage(file_, message_);
    if (auto matched = matcher_.Match(message_, name, report_)) {
      std::string copy_name = CopyName(table_[*matched], name);
      // A path that points back into the directory being read would turn the backup into
      // its own shortened copy; the backups are only ever read.
      if (self_copy.IsMessageItself(copy_name, name)) {
        platform::Screen().Line(" " + name + " not copied over itself");
      } else {
        WriteCopy(message_, copy_name);
      }
    }
    file_.Close();
  }

  SelectionTable table_;
  MessageMatcher matcher_;
  ReportSink report_ = [](std::string_view line) { platform::Screen().Line(line); };
  platform::TextReader file_;
  StoredMessage message_;
  std::string current_dir_;
};

// The copies go into sections that q7ftool rebuilds, and their names are chosen by looking
// at what is there: every directory that copies go to is locked for the whole run. The
// locks are taken in the order of their files, the same for every run whatever the
// spelling of the paths, so that no two runs can each wait for the other.
std::vector<platform::StationLock> LockDestinations(const SelectionTable& table) {
  std::map<std::filesystem::path, std::string> by_lock_file;
  for (const SelectionLine& selection : table) {
    const std::string path = selection.path.empty() ? std::string(".") : selection.path;
    if (auto lock_file = platform::LockFileFor(path))
      by_lock_file.emplace(*lock_file, path);
  }
  std::vector<platform::StationLock> locks;
  for (const auto& [lock_file, path] : by_lock_file)
    locks.push_back(platform::TakeStationLock(path));
  return locks;
}

}  // namespace

int ExtractRun() {
  PrintCredits();
  SelectionTable table = ReadSelections();
  const std::vector<platform::StationLock> locks = LockDestinations(table);
  Extractor extractor(std::move(table));
  common::SubdirWalk walk;
  walk.base_dir = kBackupDir;
  walk.dir_pattern = "MSG*.";
  walk.path_prefix = kBackupPrefix;
  walk.skip = 0;
  walk.progress_line = [&extractor](const std::string& path) { extractor.ProgressLine(path); };
  walk.per_directory = [&extractor] { extractor.HandleDirectory(); };
  walk.end_action = [&extractor] { extractor.End(); };
  walk.extra_visit = true;
  return common::RunSubdirWalk(walk);
}

int Run(const std::vector<std::string>& /*args*/) {
  return ExtractRun();
}

}  // namespace q7files
