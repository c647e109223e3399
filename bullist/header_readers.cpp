#include "bullist/header_readers.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "common/message_file.h"
#include "platform/processors.h"
#include "platform/run_time_error.h"

namespace bullist {
namespace {

// A directory of fewer messages is read by the caller alone: starting threads would take
// longer than the reading.
constexpr size_t kFewestForThreads = 64;
// Beyond this many threads besides the caller a run is no faster (the caller's listing and
// the kernel's work on one directory set the pace), only busier.
constexpr unsigned kMostThreads = 3;

// The header line of the message `name` of `dir`, read through `message`, whose room
// serves one message after another; run-time error when the file cannot be opened.
std::string ReadHeaderOf(platform::TextReader& message, const platform::OpenDirectory& dir,
                         const std::string& name) {
  // Only the header line is read: the file is opened for its start, without a look at
  // what it is, so that a message costs an open, one small read and a close.
  if (!message.OpenStartIn(dir, name))
    platform::ThrowFromErrno(message.error(), "open", message.name(), message.name());
  std::string header = common::ReadHeaderLine(message);
  message.Close();
  return header;
}

// A failure is kept with its message, to be thrown where one thread would have met it.
void ReadOne(platform::TextReader& reader, const platform::OpenDirectory& dir,
             const std::string& name, HeaderRead& read) {
  read.error = nullptr;
  read.short_of_memory = false;
  try {
    read.header = ReadHeaderOf(reader, dir, name);
  } catch (const std::bad_alloc&) {
    reader.Close();
    read.error = std::current_exception();
    read.short_of_memory = true;
  } catch (...) {
    reader.Close();
    read.error = std::current_exception();
  }
}

// Reads the headers of the names that no other thread has taken yet, one at a time.
void ReadShare(platform::TextReader& reader, const platform::OpenDirectory& dir,
               std::span<const std::string> names, std::vector<HeaderRead>& reads,
               std::atomic<size_t>& next) {
  for (size_t i = next++; i < names.size(); i = next++) ReadOne(reader, dir, names[i], reads[i]);
}

}  // namespace

HeaderReaders::HeaderReaders(unsigned threads) {
  readers_.push_back(std::make_unique<platform::TextReader>());
  for (unsigned i = 0; i < threads; ++i)
    readers_.push_back(std::make_unique<platform::TextReader>());
}

void HeaderReaders::Read(const platform::OpenDirectory& dir, std::span<const std::string> names,
                         std::vector<HeaderRead>& reads) {
  reads.clear();
  reads.resize(names.size());
  std::atomic<size_t> next = 0;
  std::vector<std::thread> threads;
  if (names.size() >= kFewestForThreads) {
    // Threads are a speed-up only: under a process limit the ones that could start, and
    // the caller, read every message.
    try {
      threads.reserve(readers_.size() - 1);
      for (size_t t = 1; t < readers_.size(); ++t) {
        platform::TextReader& reader = *readers_[t];
        threads.emplace_back(
            [&reader, &dir, names, &reads, &next] { ReadShare(reader, dir, names, reads, next); });
      }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  ReadShare(*readers_[0], dir, names, reads, next);
  for (std::thread& thread : threads) thread.join();
  // A thread that ran out of memory (its stack may be all that the run lacks) leaves its
  // message to the caller, which reads it again as one thread would have.
  for (size_t i = 0; i < names.size(); ++i) {
    if (reads[i].short_of_memory)
      ReadOne(*readers_[0], dir, names[i], reads[i]);
  }
}

unsigned HeaderReaderThreads() {
  unsigned processors = platform::UsableProcessors();
  if (processors < 2)
    return 0;
  return platform::ThreadsWithinAddressLimit(std::min(processors - 1, kMostThreads));
}

}  // namespace bullist
