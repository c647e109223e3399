// Files written through a large buffer; text lines end with CR LF.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A file written through a buffer. Text lines end with CR LF. Any failing write ends
// the program with the run-time error report (error 101 on a full disk).
class FileWriter {
 public:
  // kOverwrite gives the result of kCreate, but writes over the old content from its
  // start and cuts the file to what was written when it is closed: a file that gets about
  // the same content again keeps its disk blocks, where emptying it first would free them
  // and force the next content to the disk at close (as ext4 does). kCreateNew creates a
  // file that does not exist yet, exclusively and never through a link: a name that holds
  // anything, a link that leads nowhere included, fails with EEXIST (error 5).
  enum class Mode { kCreate, kAppend, kOverwrite, kCreateNew };

  FileWriter() = default;
  ~FileWriter();
  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&& other) noexcept;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Creates the file anew (kCreate) or opens an existing one at its end (kAppend); false
  // with `error()` set when it cannot.
  bool Open(std::string_view dos_path, Mode mode);
  static FileWriter CreateOrThrow(std::string_view dos_path);
  static FileWriter CreateNewOrThrow(std::string_view dos_path);
  static FileWriter AppendOrThrow(std::string_view dos_path);
  // Takes over an open descriptor (used for replacement files).
  void Adopt(int fd, std::string name, std::filesystem::path host);

  bool IsOpen() const { return fd_ >= 0; }
  int error() const { return error_; }
  const std::filesystem::path& host_path() const { return host_; }

  // The writes end the program with the run-time error report when they fail.
  void Write(std::string_view bytes);
  void WriteLine(std::string_view text = {});
  // Writes out the buffer.
  void Flush();
  // Flushes and closes.
  void Close();
  // Flushes and forces the data to the disk (fsync).
  void Sync();
  // The same for a program that reports a failed write in its own words: false, with
  // `error()` set, when the data could not be written (or the file was not open).
  // TryClose closes the file even when it fails.
  bool TryWrite(std::string_view bytes);
  bool TryFlush();
  bool TryClose();
  bool TrySync();
  // The run-time error of the failure that a Try call returned false for.
  [[noreturn]] void ThrowFailure() const;
  // Closes without reporting (after an error elsewhere).
  void Abandon();
  int fd() const { return fd_; }

 private:
  static int OpenFlags(Mode mode);
  bool CutToWritten();  // kOverwrite: drops what is left of the old content
  // Keeps the failure for error() and ThrowFailure; always false.
  bool Failed(int error_number, const char* operation = "write");

  int fd_ = -1;
  int error_ = 0;
  const char* failed_operation_ = "write";
  bool cut_at_close_ = false;
  std::uint64_t written_ = 0;  // bytes written out so far
  std::string name_;
  std::filesystem::path host_;
  std::string buffer_;
};

}  // namespace platform
