#include "q7files/message_readers.h"

#include <algorithm>

#include "common/message_file.h"
#include "platform/cp437.h"
#include "platform/open_directory.h"
#include "platform/run_time_error.h"

namespace q7files {
namespace {

// A reader takes this many files at a time, and is woken only when there is room for as
// many: a wake-up per message would cost more than reading it.
constexpr size_t kChunk = 16;
// Outcomes held ahead of the caller for each reader: four chunks, so that a reader that is
// woken late (on a busy machine) still finds work ready while the caller goes on.
constexpr size_t kSlotsPerReader = 4 * kChunk;
constexpr size_t kNobody = static_cast<size_t>(-1);
// A slot keeps the room of the messages it held, up to this much: nine messages in ten are
// smaller, and the few long ones would otherwise leave every slot as large as the longest,
// many times over, which the many slots cannot afford. (The line ends of a message are at
// most 400 and need no such rule.)
constexpr size_t kRoomKept = 4 * 1024;

// True when a reader ran out of memory: the room that its thread holds (its stack above
// all) may be all that the run lacks, so the caller reads the message again itself.
bool IsMemoryShortage(const std::exception_ptr& error) {
  if (!error)
    return false;
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

void ShedLargeRoom(MessageOutcome& outcome) {
  if (outcome.message.text.capacity() > kRoomKept)
    std::string().swap(outcome.message.text);
  if (outcome.report.capacity() > kRoomKept)
    std::string().swap(outcome.report);
}

}  // namespace

MessageReaders::MessageReaders(const SelectionTable& table, unsigned threads) : own_reader_(table) {
  if (threads < 2)
    return;
  for (size_t i = 0; i < threads * kSlotsPerReader; ++i) slots_.push_back(std::make_unique<Slot>());
  // Threads are a speed-up: under a process limit or a tight address space the readers
  // that could start do the work, and with fewer than two the caller reads alone.
  // Each reader's room is made here, so that a failure to make it is the caller's.
  try {
    readers_.reserve(threads);
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
      Reader& reader = *readers_.emplace_back(std::make_unique<Reader>(table));
      threads_.emplace_back([this, &reader] { Work(reader); });
    }
  } catch (const std::system_error&) {
    // No thread could start beyond those that run: they do the work.
  } catch (const std::bad_alloc&) {
    // Likewise when the room for another reader cannot be had.
  }
  if (threads_.size() < 2) {
    StopReaders();
    slots_.clear();
  }
}

MessageReaders::~MessageReaders() {
  StopReaders();
}

void MessageReaders::StopReaders() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void MessageReaders::ReadOne(Reader& reader, const platform::OpenDirectory& dir,
                             const std::string& name, MessageOutcome& outcome) {
  // The room is given back by the thread that made it, before the slot takes a new message.
  ShedLargeRoom(outcome);
  outcome.matched.reset();
  outcome.report.clear();
  outcome.error = nullptr;
  try {
    common::OpenMessageFileIn(reader.file, dir, name);
    ReadStoredMessage(reader.file, outcome.message);
    reader.file.Close();
    ReportSink report = [&outcome](std::string_view line) {
      outcome.report.append(line);
      outcome.report.push_back('\n');
    };
    outcome.matched = reader.matcher.Match(outcome.message, name, report);
    outcome.report_shows_as_is = platform::ShowsAsItIs(outcome.report);
  } catch (...) {
    reader.file.Close();
    outcome.error = std::current_exception();
  }
}

bool MessageReaders::CanTake() const {
  if (!files_ || next_ >= files_->size())
    return false;
  size_t room = used_.load() + slots_.size() - next_;
  return room >= std::min(kChunk, files_->size() - next_);
}

void MessageReaders::WakeReaderIfRoom() {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    wake = idle_ > 0 && CanTake();
  }
  if (wake)
    work_.notify_one();
}

void MessageReaders::Work(Reader& reader) {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    work_.wait(lock, [this] { return stop_ || CanTake(); });
    --idle_;
    if (stop_)
      return;
    size_t first = next_;
    size_t count = std::min({kChunk, files_->size() - next_, used_.load() + slots_.size() - next_});
    next_ += count;
    ++in_flight_;
    const platform::OpenDirectory& dir = *dir_;
    const std::vector<std::string>& files = *files_;
    lock.unlock();
    for (size_t index = first; index < first + count; ++index) {
      Slot& slot = *slots_[index % slots_.size()];
      ReadOne(reader, dir, files[index], slot.outcome);
      // The outcome is handed over without the lock.
      slot.ready.store(true);
    }
    // A caller that waits for one of these outcomes is woken once the whole chunk is
    // there, not for each message: it then takes the chunk without waiting again, where a
    // wake-up per message cost more than the message (above all with few processors, where
    // the caller and the readers take turns on them). The caller says what it waits for
    // before it looks at `ready`, and both are sequentially consistent, so one of the two
    // sees the other's store.
    size_t awaited = awaited_.load();
    bool caller_waits_here = awaited >= first && awaited < first + count;
    lock.lock();
    if (--in_flight_ == 0 || caller_waits_here)
      done_.notify_one();
  }
}

void MessageReaders::EndJob() {
  std::unique_lock lock(mutex_);
  // No file is taken any more; the ones being read are finished before `dir` may go.
  if (files_)
    next_ = files_->size();
  done_.wait(lock, [this] { return in_flight_ == 0; });
  files_ = nullptr;
  dir_ = nullptr;
  for (auto& slot : slots_) slot->ready.store(false);
}

void MessageReaders::ForEach(const platform::OpenDirectory& dir,
                             const std::vector<std::string>& files, const Use& use) {
  if (threads_.empty()) {
    for (const std::string& name : files) {
      ReadOne(own_reader_, dir, name, own_outcome_);
      use(name, own_outcome_);
    }
    return;
  }
  {
    std::lock_guard lock(mutex_);
    dir_ = &dir;
    files_ = &files;
    next_ = 0;
    used_ = 0;
  }
  work_.notify_all();
  size_t index = 0;
  {
    struct JobEnd {
      MessageReaders* readers;
      ~JobEnd() { readers->EndJob(); }
    } job_end{this};
    index = UseOutcomes(files, use);
  }
  if (index == files.size())
    return;
  // A reader ran short of memory where one thread may not: the readers stop and give back
  // their room, and the caller reads this message and all later ones itself, so that the
  // run fails only where it would have failed on one thread.
  StopReaders();
  slots_.clear();
  for (; index < files.size(); ++index) {
    ReadOne(own_reader_, dir, files[index], own_outcome_);
    use(files[index], own_outcome_);
  }
}

size_t MessageReaders::UseOutcomes(const std::vector<std::string>& files, const Use& use) {
  for (size_t index = 0; index < files.size(); ++index) {
    Slot& slot = *slots_[index % slots_.size()];
    if (!slot.ready.load()) {
      // Before it waits, the caller lets a reader take files into the room it has made.
      WakeReaderIfRoom();
      std::unique_lock lock(mutex_);
      awaited_.store(index);
      done_.wait(lock, [&slot] { return slot.ready.load(); });
      awaited_.store(kNobody);
    }
    if (IsMemoryShortage(slot.outcome.error))
      return index;
    use(files[index], slot.outcome);
    slot.ready.store(false);
    // Room is made one outcome at a time, and readers take it a chunk at a time: they are
    // told of it once a chunk, not for every message.
    if (used_.fetch_add(1) % kChunk == kChunk - 1)
      WakeReaderIfRoom();
  }
  return files.size();
}

}  // namespace q7files
