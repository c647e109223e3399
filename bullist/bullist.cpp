#include "bullist/bullist.h"

#include <algorithm>
#include <exception>
#include <span>
#include <string_view>

#include "bullist/bulletin.h"
#include "bullist/header_readers.h"
#include "bullist/import_file.h"
#include "common/credits.h"
#include "common/sign_off.h"
#include "common/subdir_walk.h"
#include "platform/console.h"
#include "platform/open_directory.h"
#include "platform/station_lock.h"

namespace bullist {
namespace {

// The messages whose header lines are read before they are listed.
constexpr size_t kBatch = 2048;

constexpr std::string_view kCredits[] = {
    "BULLIST - bulletin listing poster for MSYS",
    "Lists the bulletins found in the backups under \\msys\\mail.bak",
    "in an import file, from which MSYS posts the listing to all users.",
    "Usage: BULLIST [import file]    default: \\msys\\a-import.txt",
    "Asks nothing at the keyboard, so it runs from a batch file.",
    "One of the MSYS sysop utilities of QK0QVX.",
};

// Lists one message by its header line, or ends the run with the error that reading it
// met, where one thread reading the messages in order would have met it.
void ListMessage(const std::string& name, const HeaderRead& read, ImportFile& import) {
  if (read.error)
    std::rethrow_exception(read.error);
  switch (KindOfHeader(read.header)) {
    case HeaderKind::kPrivate:
      platform::Screen().Line(name + " is private... not written to file");
      break;
    case HeaderKind::kBulletin:
      import.AppendBulletin(read.header);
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
  // The headers are read a batch at a time, so that the lines held at once stay few
  // however many messages a directory holds.
  HeaderReaders readers(HeaderReaderThreads());
  std::vector<std::string> files;
  std::vector<HeaderRead> reads;
  walk.per_directory = [&count, &import, &readers, &files, &reads](common::DirectoryVisit& visit) {
    count = 1;
    if (!visit.ListFiles(files))
      return;
    const std::span<const std::string> all(files);
    for (size_t first = 0; first < all.size(); first += kBatch) {
      const std::span<const std::string> batch =
          all.subspan(first, std::min(kBatch, all.size() - first));
      readers.Read(visit.dir(), batch, reads);
      for (size_t i = 0; i < batch.size(); ++i) {
        ListMessage(batch[i], reads[i], import);
        ++count;
      }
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
