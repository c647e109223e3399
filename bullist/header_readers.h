// The header lines of a directory's messages, read on several threads: opening and reading
// many small files is nearly all the time a run takes, and the kernel does it for several
// threads at once. The caller then takes the lines in the order of the listing, so that
// the screen and the import file are what one thread would make of them.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/open_directory.h"
#include "platform/text_reader.h"

namespace bullist {

// What reading one message's header line gave.
struct HeaderRead {
  std::string header;
  std::exception_ptr error;      // the run-time error that opening or reading it ended with
  bool short_of_memory = false;  // the error is the want of memory, maybe only the thread's
};

class HeaderReaders {
 public:
  // Up to `threads` readers besides the caller; with none the caller reads every message.
  explicit HeaderReaders(unsigned threads);

  // Reads the header lines of `names`, files of `dir`, into `reads`, one for each name in
  // its order. A thread that cannot start leaves its share to the others and the caller.
  void Read(const platform::OpenDirectory& dir, std::span<const std::string> names,
            std::vector<HeaderRead>& reads);

 private:
  // Each thread's own reader, kept from batch to batch: its buffer is made once.
  std::vector<std::unique_ptr<platform::TextReader>> readers_;
};

// The thread count for the readers: one for each processor the run may use past the
// caller's, up to three, and as many as fit in a tight address space.
unsigned HeaderReaderThreads();

}  // namespace bullist
