// Reading and matching the messages of one directory on several threads, while the walk
// takes their outcomes one by one in the order of the directory's listing: what the
// console shows and the copies made stay exactly as one thread would have them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/open_directory.h"
#include "platform/text_reader.h"
#include "q7files/match.h"
#include "q7files/selection.h"
#include "q7files/stored_message.h"

namespace q7files {

// What reading and matching one message gave.
struct MessageOutcome {
  StoredMessage message;
  std::optional<size_t> matched;  // the first selection line that the message meets in full
  std::string report;             // its report lines, each ended by a line feed
  // The console shows the report as it is (plain ASCII above all): told by the reader, so
  // that the thread that prints the reports of every message need not look at each byte.
  bool report_shows_as_is = true;
  std::exception_ptr error;  // the run-time error that opening or reading it ended with
};

class MessageReaders {
 public:
  using Use = std::function<void(const std::string& name, const MessageOutcome& outcome)>;

  // `threads` readers besides the caller; with fewer than two the caller reads every
  // message itself. The table must outlive the readers.
  MessageReaders(const SelectionTable& table, unsigned threads);
  ~MessageReaders();
  MessageReaders(const MessageReaders&) = delete;
  MessageReaders& operator=(const MessageReaders&) = delete;

  // Reads and matches the files of `dir` and gives each outcome to `use`, on the calling
  // thread, in the order of `files`. Every reader is done with `dir` when this returns,
  // also when `use` throws.
  void ForEach(const platform::OpenDirectory& dir, const std::vector<std::string>& files,
               const Use& use);

 private:
  // A reader's own file and matcher, whose room serves one message after another.
  struct Reader {
    explicit Reader(const SelectionTable& table) : matcher(table) {}
    platform::TextReader file;
    MessageMatcher matcher;
  };
  struct Slot {
    MessageOutcome outcome;
    std::atomic<bool> ready = false;  // the outcome is there for the caller
  };

  static void ReadOne(Reader& reader, const platform::OpenDirectory& dir, const std::string& name,
                      MessageOutcome& outcome);
  void Work(Reader& reader);
  void StopReaders();
  bool CanTake() const;
  void WakeReaderIfRoom();
  void EndJob();
  // Gives the readers' outcomes to `use` in order; the index of the first one that a
  // reader could not make for want of memory, else the count of files.
  size_t UseOutcomes(const std::vector<std::string>& files, const Use& use);

  Reader own_reader_;
  MessageOutcome own_outcome_;

  std::mutex mutex_;
  std::condition_variable work_;  // a reader waits for a message to take
  std::condition_variable done_;  // the caller waits for the next outcome, or for the end
  const platform::OpenDirectory* dir_ = nullptr;
  const std::vector<std::string>* files_ = nullptr;
  size_t next_ = 0;               // the next file to take
  std::atomic<size_t> used_ = 0;  // the files whose outcomes the caller has used
  size_t in_flight_ = 0;          // readers at work on files they took
  size_t idle_ = 0;               // readers waiting for files to take
  std::atomic<size_t> awaited_ = static_cast<size_t>(-1);  // the outcome the caller waits for
  bool stop_ = false;
  // The outcomes in hand, one slot per file ahead of the caller, reused in turn: the
  // readers run at most this far ahead, which bounds the memory held.
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::unique_ptr<Reader>> readers_;  // one for each thread, which uses it alone
  std::vector<std::thread> threads_;
};

}  // namespace q7files
