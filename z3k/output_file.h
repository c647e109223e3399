// The files that the operations create, and the question before one replaces a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_writer.h"
#include "platform/replacement_file.h"
#include "platform/station_lock.h"
#include "z3k/run_state.h"
#include "z3k/ui.h"

namespace z3k {

// True when the operation may create `OutputDir` + `OutputName`: no file of that name
// exists, or the command line or the user agreed to replace it.
bool ConfirmOverwrite(const RunState& state, Ui& ui);

// Takes `lock` on the output `dos_path`, so that two runs that write the same output
// write it one after the other, never into each other; the Ui tells of a wait.
Result LockOutput(const std::string& dos_path, Ui& ui, platform::StationLock& lock);

// Locks `OutputDir` + `OutputName` and asks before an existing file of that name is
// replaced: a second run then finds the first one's file and asks. A name taken from an
// input's header that is no plain file name gets no lock; creating it fails.
Result ClaimOutput(const RunState& state, Ui& ui, platform::StationLock& lock);

// An output file. A new file is written in place, so that what an operation wrote before
// it failed stays on disk. A file that already exists is replaced only when the output
// is finished: the new content goes to a temporary beside it, and a failed operation
// leaves the old file as it was.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { Abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False when the file cannot be created (a directory or a read-only file of that name
  // included, which DOS would not overwrite either).
  bool Create(std::string_view dos_path);

  // Write failures are remembered, not thrown: ok() tells the I/O status.
  void Write(std::string_view bytes);
  void WriteLine(std::string_view text);
  bool ok() const { return ok_; }

  // Completes the file (and puts it in place of the old one); false when writing failed.
  bool Finish();
  // Stops after a failure: a new file keeps what was written, an old file stays.
  void Abandon();

 private:
  platform::FileWriter& writer();

  std::optional<platform::ReplacementFile> replacement_;
  platform::FileWriter direct_;
  bool open_ = false;
  bool ok_ = true;
};

}  // namespace z3k
