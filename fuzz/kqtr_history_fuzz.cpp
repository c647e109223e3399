// kqtr's history over any text, and a run over a log after it.
//
// Input: the history file "kqtrhist.qvx", optionally followed by the part separator and
// the log. The history is read (a count that is no number ends the read with error 106,
// as in a run), the log's forwarding lines are counted, the report is written, and the
// history that the run writes must read back as it was written.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "kqtr/kqtr.h"
#include "platform/replacement_file.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"

namespace {

bool SameHistory(const kqtr::ForwardingHistory& a, const kqtr::ForwardingHistory& b) {
  return a.stamp == b.stamp && a.traffic.cells == b.traffic.cells &&
         a.bulletin.cells == b.bulletin.cells && a.private_mail.cells == b.private_mail.cells;
}

bool IsZero(const common::HourGrid& grid) {
  return grid.cells == common::HourGrid{}.cells;
}

// kqtr keeps its history in the current directory. The target works in a directory of
// its own and goes back before it returns, since libFuzzer names the corpus and the
// crash files relative to the directory it was started in.
class InRunDirectory {
 public:
  InRunDirectory() : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (back_ < 0 || ::chdir(Dir().c_str()) != 0)
      fuzz::Fail("cannot enter " + Dir().string());
  }
  ~InRunDirectory() {
    if (::fchdir(back_) != 0)
      fuzz::Fail("cannot go back to the start directory");
    ::close(back_);
  }
  InRunDirectory(const InRunDirectory&) = delete;
  InRunDirectory& operator=(const InRunDirectory&) = delete;

  static const std::filesystem::path& Dir() {
    static const std::filesystem::path dir = fuzz::ScratchSubdir("kqtr");
    return dir;
  }

 private:
  int back_;
};

kqtr::ForwardingHistory ReadHistory() {
  kqtr::ForwardingHistory history;
  platform::TextReader in = kqtr::OpenHistory(history);
  common::ReadForwardingGrids(in, history);
  return history;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  InRunDirectory in_run_directory;
  const std::filesystem::path& dir = InRunDirectory::Dir();
  static const std::string log_path = (dir / "msys.log").string();
  fuzz::ExactCopy input(data, size);
  std::vector<std::string_view> parts = fuzz::SplitParts(input.view(), 2);
  fuzz::WriteWholeFile(dir / std::string(kqtr::kHistoryName), parts[0]);
  fuzz::WriteWholeFile(log_path, parts.size() > 1 ? parts[1] : std::string_view{});

  kqtr::ForwardingHistory history;
  try {
    history = ReadHistory();
  } catch (const platform::RunTimeError& error) {
    fuzz::Check(error.number == platform::kInvalidNumber,
                "run-time error " + std::to_string(error.number) + " at " + error.place);
    return 0;
  }
  fuzz::Check(history.stamp.size() <= common::kStampWidth, "a stamp over 24 characters");
  if (history.stamp == common::kNoStamp) {
    fuzz::Check(IsZero(history.traffic) && IsZero(history.bulletin) && IsZero(history.private_mail),
                "a history without a stamp has counts");
  }

  try {
    platform::TextReader log;
    fuzz::Check(log.Open(log_path), "cannot open the log");
    kqtr::CountForwardingLines(log, history);
    // What this run writes, the next one must read back whole.
    platform::ReplacementFile report("/dev/null");
    kqtr::WriteHistoryAndReport(history, report);
    kqtr::ForwardingHistory again = ReadHistory();
    if (history.stamp.size() <= 3) {
      // Such a stamp says "no log read yet"; the counts go with it.
      history = kqtr::ForwardingHistory{};
    }
    fuzz::Check(SameHistory(history, again), "the written history reads back differently");
  } catch (const platform::RunTimeError& error) {
    fuzz::Fail("run-time error " + std::to_string(error.number) + " at " + error.place);
  }
  return 0;
}
