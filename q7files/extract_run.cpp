#include "q7files/extract_run.h"

#include "common/message_file.h"
#include "common/sign_off.h"
#include "common/subdir_walk.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/run_time_error.h"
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

// What the walk needs from one directory to the next: the table, the copy directories
// with their names, and a reader and a message whose buffers are reused for every file.
class Extractor {
 public:
  explicit Extractor(SelectionTable table) : table_(std::move(table)), matcher_(table_) {}
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  void ProgressLine(const std::string& path) {
    platform::Screen().Line(std::string(kProgressStars) + path);
  }

  // The search gives each name exactly as it stands on the disk, so the file is opened by
  // that name in the directory held open: a name is never looked up again as a path.
  void HandleDirectory(const platform::OpenDirectory& dir, const std::vector<std::string>& files) {
    SelfCopyCheck self_copy(dir.host_path());
    for (const std::string& name : files) HandleMessage(dir, name, self_copy);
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
      CopyTarget copy = copies_.TargetFor(table_[*matched], name);
      // A path that points back into the directory being read would turn the backup into
      // its own shortened copy; the backups are only ever read.
      if (self_copy.IsMessageItself(copy, name)) {
        platform::Screen().Line(" " + name + " not copied over itself");
      } else {
        copies_.Write(message_, copy);
      }
    }
    file_.Close();
  }

  SelectionTable table_;
  MessageMatcher matcher_;
  CopyDirectories copies_;
  ReportSink report_ = [](std::string_view line) { platform::Screen().Line(line); };
  platform::TextReader file_;
  StoredMessage message_;
};

}  // namespace

int ExtractRun() {
  PrintCredits();
  Extractor extractor(ReadSelections());
  common::SubdirWalk walk;
  walk.base_dir = kBackupDir;
  walk.dir_pattern = "MSG*.";
  walk.path_prefix = kBackupPrefix;
  walk.skip = 0;
  walk.progress_line = [&extractor](const std::string& path) { extractor.ProgressLine(path); };
  walk.per_directory = [&extractor](const platform::OpenDirectory& dir,
                                    const std::vector<std::string>& files) {
    extractor.HandleDirectory(dir, files);
  };
  walk.end_action = [&extractor] { extractor.End(); };
  walk.extra_visit = true;
  return common::RunSubdirWalk(walk);
}

int Run(const std::vector<std::string>& /*args*/) {
  return ExtractRun();
}

}  // namespace q7files
