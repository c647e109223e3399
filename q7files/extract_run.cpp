#include "q7files/extract_run.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/credits.h"
#include "common/message_file.h"
#include "common/sign_off.h"
#include "common/subdir_walk.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/processors.h"
#include "platform/run_time_error.h"
#include "platform/station_lock.h"
#include "q7files/copy.h"
#include "q7files/match.h"
#include "q7files/message_readers.h"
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

// A reader for each processor that the run may use, up to eight: beyond that the caller,
// which takes the outcomes one by one, cannot keep up. With only one processor there are
// none, and the one thread reads each message itself; under a tight address space, as many
// as fit there.
constexpr unsigned kMostReaders = 8;

unsigned ReaderThreads() {
  unsigned processors = platform::UsableProcessors();
  if (processors < 2)
    return 0;
  return platform::ThreadsWithinAddressLimit(std::min(processors, kMostReaders));
}

// What the walk needs from one directory to the next: the table, the readers, and the copy
// directories with their names.
class Extractor {
 public:
  explicit Extractor(SelectionTable table)
      : table_(std::move(table)), readers_(table_, ReaderThreads()) {}
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  // The search gives each name exactly as it stands on the disk, so the file is opened by
  // that name in the directory held open: a name is never looked up again as a path. The
  // messages are read and matched ahead; their report lines and copies follow in the
  // order of the search.
  void HandleDirectory(common::DirectoryVisit& visit) {
    if (!visit.ListFiles(files_))
      return;
    SelfCopyCheck self_copy(visit.dir().host_path());
    readers_.ForEach(visit.dir(), files_,
                     [this, &self_copy](const std::string& name, const MessageOutcome& outcome) {
                       HandleMessage(name, outcome, self_copy);
                     });
  }

  void End() {
    common::PrintSignOff();
    platform::ChangeDirOrThrow(kBackupDir);
  }

 private:
  void HandleMessage(const std::string& name, const MessageOutcome& outcome,
                     SelfCopyCheck& self_copy) {
    if (outcome.error)
      std::rethrow_exception(outcome.error);
    PrintReport(outcome.report, outcome.report_shows_as_is);
    if (!outcome.matched)
      return;
    const SelectionLine& selection = table_[*outcome.matched];
    // A path that points back into the directory being read would turn the backup into
    // its own shortened copy; the backups are only ever read.
    if (selection.file_name == kAnyValue &&
        self_copy.IsMessageItself(CopyDirectories::SameNameTarget(selection, name), name)) {
      platform::Screen().Line(" " + name + " not copied over itself");
      return;
    }
    CopyResult copy = copies_.Copy(outcome.message, selection, name);
    if (copy.already_there)
      platform::Screen().Line(" " + name + " not copied again: same as " + copy.target.Name());
  }

  // The report lines of a message go out in one write when the console shows them as they
  // are (plain ASCII above all; the reader that made them has looked): a busy run prints
  // hundreds of thousands of them, and a line at a time cost the one thread that prints a
  // check of the text and a copy into the buffer for each. A text that a line break cannot
  // split inside a character shows as it is exactly when each of its lines does, so the
  // bytes are the same.
  static void PrintReport(std::string_view report, bool shows_as_is) {
    if (shows_as_is) {
      platform::Screen().WriteBytes(report);
      return;
    }
    while (!report.empty()) {
      size_t end = report.find('\n');
      platform::Screen().Line(report.substr(0, end));
      report.remove_prefix(end + 1);
    }
  }

  SelectionTable table_;
  MessageReaders readers_;
  CopyDirectories copies_;
  std::vector<std::string> files_;
};

// The copies go into sections that q7ftool rebuilds, and their names are chosen by looking
// at what is there: every directory that copies go to is locked for the whole run, all in
// the one order that every run shares (TakeStationLocks), so that no two runs can each
// wait for the other.
std::vector<platform::StationLock> LockDestinations(const SelectionTable& table) {
  std::vector<std::string> dirs;
  for (const SelectionLine& selection : table) {
    const std::string dir = CopyDirectoryOf(selection);
    dirs.push_back(dir.empty() ? std::string(".") : dir);
  }
  return platform::TakeStationLocks(dirs);
}

}  // namespace

int ExtractRun() {
  common::ShowCredits(kCredits);
  SelectionTable table = ReadSelections();
  const std::vector<platform::StationLock> locks = LockDestinations(table);
  Extractor extractor(std::move(table));
  common::SubdirWalk walk;
  walk.base_dir = kBackupDir;
  walk.dir_pattern = "MSG*.";
  walk.path_prefix = kBackupPrefix;
  walk.skip = 0;
  walk.progress_line = [](const std::string& path) {
    common::PrintProgressLine(kProgressLead, path);
  };
  walk.per_directory = [&extractor](common::DirectoryVisit& visit) {
    extractor.HandleDirectory(visit);
  };
  walk.end_action = [&extractor] { extractor.End(); };
  walk.extra_visit = true;
  try {
    return common::RunSubdirWalk(walk);
  } catch (const NumbersUsedUp& used_up) {
    platform::ErrorConsole().Line("No number is left for " + used_up.name +
                                  "NNN (000 to 999 are taken): " + used_up.message +
                                  " was not copied, and the run ends here. Move or erase the "
                                  "old copies there.");
    return kNumbersUsedUpExit;
  }
}

int Run(const std::vector<std::string>& /*args*/) {
  return ExtractRun();
}

}  // namespace q7files
