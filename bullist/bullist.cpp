#include "bullist/bullist.h"

#include <string_view>

#include "bullist/bulletin.h"
#include "bullist/import_file.h"
#include "common/credits.h"
#include "common/message_file.h"
#include "common/sign_off.h"
#include "common/subdir_walk.h"
#include "platform/console.h"
#include "platform/open_directory.h"
#include "platform/run_time_error.h"
#include "platform/station_lock.h"
#include "platform/text_reader.h"

namespace bullist {
namespace {

constexpr std::string_view kCredits[] = {
    "BULLIST - bulletin listing poster for MSYS",
    "Lists the bulletins found in the backups under \\msys\\mail.bak",
    "in an import file, from which MSYS posts the listing to all users.",
    "Usage: BULLIST [import file]    default: \\msys\\a-import.txt",
    "Asks nothing at the keyboard, so it runs from a batch file.",
    "One of the MSYS sysop utilities of QK0QVX.",
};

// Only the header line of a message is read: the file is opened for its start, without a
// look at what it is, so that a message costs an open, one small read and a close.
void OpenMessageStart(platform::TextReader& message, const platform::OpenDirectory& dir,
                      const std::string& name) {
  if (!message.OpenStartIn(dir, name))
    platform::ThrowFromErrno(message.error(), "open", message.name(), message.name());
}

// `message` is the one reader of the run: its room serves one message after another, where
// a reader made for each message would first clear a buffer larger than most messages.
void ListMessageFile(const platform::OpenDirectory& dir, const std::string& name,
                     platform::TextReader& message, ImportFile& import) {
  OpenMessageStart(message, dir, name);
  std::string header = common::ReadHeaderLine(message);
  message.Close();
  switch (KindOfHeader(header)) {
    case HeaderKind::kPrivate:
      platform::Screen().Line(name + " is private... not written to file");
      break;
    case HeaderKind::kBulletin:
      import.AppendBulletin(header);
      platform::Screen().Line(name + " is a bulletin");
      break;
    case HeaderKind::kOther:
      break;
  }
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  common::PrintCredits(kCredits);
  // The import file is made anew and grows through the whole run: one run at a time. The
  // backups are the BBS's and take no lock.
  const std::string import_path = ImportPathFromArgs(args);
  const platform::StationLock lock = platform::TakeStationLock(import_path);
  ImportFile import(import_path);
  common::PauseAfterCredits();

  // The progress line shows one more than the number of message files of the directory
  // visited before it; the first shows 0.
  int count = 0;
  common::SubdirWalk walk = common::MessageFileWalk("\\msys\\mail.bak", "\\MSYS\\mail.bak\\");
  walk.progress_line = [&count](const std::string& path) {
    common::PrintProgressLine(common::CountedLead(count), path);
  };
  platform::TextReader message;
  std::vector<std::string> files;
  walk.per_directory = [&count, &import, &message, &files](common::DirectoryVisit& visit) {
    count = 1;
    if (!visit.ListFiles(files))
      return;
    for (const std::string& name : files) {
      ListMessageFile(visit.dir(), name, message, import);
      ++count;
    }
  };
  walk.end_action = [&import] {
    import.Finish();
    platform::Screen().ClearScreen();
    common::PrintSignOff();
  };
  walk.extra_visit = true;
  return common::RunSubdirWalk(walk);
}

}  // namespace bullist
