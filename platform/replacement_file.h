// Whole-file replacement that a crash cannot tear: the new content is built beside the
// file and put in its place in one step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_writer.h"

namespace platform {

// A new content for a file, written to a temporary beside it and put in the file's place
// only by Commit: until then, and whatever happens, the old file stays whole. A
// replacement that is dropped without Commit removes its temporary. Temporaries that a
// killed run left behind are removed the next time the same file is replaced. A character
// device or a pipe (say, a link to /dev/null) is written straight, never replaced. A file
// that the user may not write is not replaced (run-time error 5, as DOS refuses to
// rewrite a read-only file), though the directory would allow it.
class ReplacementFile {
 public:
  // What a symbolic link at the name stands for. kRealFile: the file behind it is
  // replaced (a station may keep a history on another disk). kThisName: the link itself
  // is replaced by the new file, for outputs that must never land outside their
  // directory.
  enum class Links { kRealFile, kThisName };

  // Creates the temporary for `dos_path`; run-time error when it cannot.
  explicit ReplacementFile(std::string_view dos_path, Links links = Links::kRealFile);
  // For a program that reports the failure in its own words: Open creates the temporary
  // and is false when it cannot.
  ReplacementFile() = default;
  bool Open(std::string_view dos_path, Links links = Links::kRealFile);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  FileWriter& writer() { return writer_; }
  void Write(std::string_view bytes) { writer_.Write(bytes); }
  void WriteLine(std::string_view text = {}) { writer_.WriteLine(text); }
  // Writes, syncs and closes the temporary, then renames it over the file; run-time
  // error when it cannot, and the old file stays.
  void Commit();
  // The same, false when it cannot.
  bool TryCommit();
  // Commits `first` and then `second`, as two Commits would, but with both contents on
  // the disk before either is renamed, and a directory that holds both synced once: one
  // run's files that belong together (a history and the report made from it) cost one
  // wait for the disk less, and a failure to write the second leaves both as they were.
  // A failed rename of the second leaves the first replaced, as two Commits would.
  static void CommitInOrder(ReplacementFile& first, ReplacementFile& second);

 private:
  // Syncs and closes the temporary (closes a file written straight); false when it cannot.
  bool WriteOut();
  // Renames the written temporary over the file; false, with the reason kept, when it
  // cannot. A file written straight is in its place already.
  bool PutInPlace();
  // The directory whose entries PutInPlace changed; empty for a file written straight.
  std::filesystem::path ChangedDirectory() const;
  [[noreturn]] void ThrowCommitFailure() const;
  bool OpenStraight();
  // Keeps why Open failed and the Linux file it tried (none when the name maps to none).
  bool Failed(int error_number, const std::filesystem::path& tried);
  [[noreturn]] void ThrowFailure() const;

  std::string name_;
  std::filesystem::path target_;     // the real file, links resolved
  std::filesystem::path temporary_;  // empty when the target is written straight
  FileWriter writer_;
  bool committed_ = false;
  int error_ = 0;
  std::filesystem::path tried_;
};

// A temporary under a fixed name that the station knows (such as the one a program's
// help text promises), built and then moved over the file it replaces. It is created
// exclusively and never through a link. A plain file of that name can only be left by a
// killed run (the program's lock keeps a second live run out): it is removed by its name
// first, which never follows a link. Anything else of that name, a link above all, is
// left alone and ends the run with run-time error 5. Dropped before MoveOver, or when a
// signal ends the run, the temporary is removed.
class NamedTemporary {
 public:
  explicit NamedTemporary(std::string_view dos_path);
  ~NamedTemporary();
  NamedTemporary(const NamedTemporary&) = delete;
  NamedTemporary& operator=(const NamedTemporary&) = delete;

  FileWriter& writer() { return writer_; }
  // Forces the content to the disk and closes the file; run-time error on failure.
  void Close();
  // Closes the file if still open and puts it in the place of `target` (see MoveOver).
  void MoveOver(std::string_view target);

 private:
  void RemoveLeftover() const;
  bool IsStillOurs() const;

  std::string name_;
  std::filesystem::path host_;
  FileWriter writer_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  bool moved_ = false;
};

// Puts the file `from` in the place of `to` in one step: `to` is the old file or the new
// one at every moment. The real file behind a link is replaced and keeps its mode.
// Across file systems the content is copied through a ReplacementFile and `from` erased
// afterwards. Run-time error when it cannot (5 when the user may not write `to`).
void MoveOver(std::string_view from, std::string_view to);

}  // namespace platform
