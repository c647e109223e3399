// DOS files on Linux: text read as the programs expect it (CR LF or LF line ends,
// Ctrl-Z ends the file, lines cut to a width), text written with CR LF, bytes read and
// written through large buffers, and whole-file replacement that a crash cannot tear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr size_t kTextLineWidth = 255;
// The width that reads a line whole, however long: for a file that a program consumes or
// rewrites, where a cut line would be lost.
constexpr size_t kWholeLine = static_cast<size_t>(-1);

// A directory held open, so that the files in it are opened by their names alone
// (without the path being looked up again for every file). Not open when the directory
// cannot be opened: `error()` tells why.
class OpenDirectory {
 public:
  explicit OpenDirectory(const std::filesystem::path& host_dir);
  ~OpenDirectory();
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int error() const { return error_; }
  int fd() const { return fd_; }
  const std::string& host_path() const { return host_path_; }

 private:
  std::string host_path_;
  int fd_ = -1;
  int error_ = 0;
};

// A text file opened for reading.
class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(TextReader&& other) noexcept;
  TextReader& operator=(TextReader&& other) noexcept;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens the file; false (with errno kept in `error()`) when it cannot be opened.
  bool Open(std::string_view dos_path);
  // Opens the file `name`, exactly as it stands in `dir`; reports of errors give its
  // Linux path.
  bool OpenIn(const OpenDirectory& dir, std::string_view name);
  // Opens the file or ends the program with the run-time error report.
  static TextReader OpenOrThrow(std::string_view dos_path);
  // Opens the file; one that does not exist yet is first created holding `initial_text`,
  // exclusively and never through a link (a run that creates it at the same moment wins,
  // and its file is opened). A file that exists but will not open ends the program with
  // the run-time error before anything is created, so that a list or history that the
  // user may not read is never made anew over its lines. `created` tells which it was.
  static TextReader OpenOrCreate(std::string_view dos_path, std::string_view initial_text = {},
                                 bool* created = nullptr);

  bool IsOpen() const { return fd_ >= 0; }
  int error() const { return error_; }
  const std::string& name() const { return name_; }
  void Close();

  // Reads the next line into `line`, cut to `width` characters (the rest of the line is
  // skipped). Past the end, the line is empty.
  void ReadLine(std::string& line, size_t width = kTextLineWidth);
  std::string ReadLine(size_t width = kTextLineWidth);
  // The same line as a view, without copying when it lies whole in the reader's buffer;
  // `scratch` holds a line that does not. The view lasts until the next read or AtEnd,
  // which may refill the buffer.
  std::string_view ReadLineView(std::string& scratch, size_t width = kTextLineWidth) {
    // The common case, a whole line in the buffer, is kept inline for the log scanners.
    if (start_ < end_) {
      const char* data = buffer_.get() + start_;
      const void* newline = std::memchr(data, '\n', end_ - start_);
      if (newline) {
        size_t length = static_cast<size_t>(static_cast<const char*>(newline) - data);
        start_ += length + 1;
        last_line_ended_ = true;
        if (length > 0 && data[length - 1] == '\r') --length;
        return std::string_view(data, length < width ? length : width);
      }
    }
    ReadLine(scratch, width);
    return scratch;
  }
  // Passes over the rest of the current line and its line end.
  void SkipLine();
  // False when the last line read ran into the end of the data without its line end: a
  // line that its writer has not finished yet. A line that a Ctrl-Z ends is finished.
  bool LastLineEnded() const { return last_line_ended_; }
  // True when nothing but a Ctrl-Z is left to read.
  bool AtEnd() { return start_ == end_ && !Fill(); }
  // Reads a number as the history files hold them: characters at or below the blank are
  // passed over, the characters up to the next such character form the number, 0 at the
  // end of the file; run-time error 106 for anything that is not a decimal number.
  std::int32_t ReadNumber();
  // Starts reading again from the first line.
  void Rewind();

  // For a file that a program consumes or rewrites: a Ctrl-Z ends the text only when
  // nothing but Ctrl-Zs follow it (the DOS end mark); one before that is a character of
  // its line, and CtrlZInside() tells that the text held one.
  void KeepCtrlZInside() { keep_ctrl_z_inside_ = true; }
  bool CtrlZInside() const { return ctrl_z_inside_; }

 private:
  // Reads the next block; false at the end of the text. A Ctrl-Z is looked for once per
  // block: the text ends before it.
  bool Fill();
  bool FillKeepingCtrlZ();
  bool Opened(int fd);  // takes the result of an open
  int PeekByte();  // -1 at the end of the text (end of data or Ctrl-Z)

  int fd_ = -1;
  int error_ = 0;
  bool ended_ = false;
  bool regular_ = false;  // a plain file: a short read is its end
  bool ctrl_z_ = false;   // the text ended at a Ctrl-Z
  bool last_line_ended_ = true;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
  bool keep_ctrl_z_inside_ = false;
  bool ctrl_z_inside_ = false;
  size_t held_ctrl_z_ = 0;  // Ctrl-Zs at the end of the last block, maybe the end mark
};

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
  static FileWriter OverwriteOrThrow(std::string_view dos_path);
  // Takes over an open descriptor (used for replacement files).
  void Adopt(int fd, std::string name, std::filesystem::path host);

  bool IsOpen() const { return fd_ >= 0; }
  int error() const { return error_; }
  const std::filesystem::path& host_path() const { return host_; }

  void Write(std::string_view bytes);
  void WriteLine(std::string_view text = {});
  // Writes out the buffer; run-time error on failure.
  void Flush();
  // Flushes and closes; run-time error when the data could not be written.
  void Close();
  // Flushes and forces the data to the disk (fsync); run-time error on failure.
  void Sync();
  // Closes without reporting (after an error elsewhere).
  void Abandon();
  int fd() const { return fd_; }

 private:
  static int OpenFlags(Mode mode);
  void CutToWritten();  // kOverwrite: drops what is left of the old content

  int fd_ = -1;
  int error_ = 0;
  bool cut_at_close_ = false;
  std::uint64_t written_ = 0;  // bytes written out so far
  std::string name_;
  std::filesystem::path host_;
  std::string buffer_;
};

// A file read as bytes, for the codec.
class ByteReader {
 public:
  ByteReader() = default;
  ~ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  bool Open(std::string_view dos_path);
  bool IsOpen() const { return fd_ >= 0; }
  int error() const { return error_; }
  std::uint64_t Size() const;
  // Reads up to `size` bytes; 0 at the end; run-time error 100 on a read error.
  size_t Read(char* data, size_t size);
  void Close();

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string name_;
};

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
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  FileWriter& writer() { return writer_; }
  void Write(std::string_view bytes) { writer_.Write(bytes); }
  void WriteLine(std::string_view text = {}) { writer_.WriteLine(text); }
  // Writes, syncs and closes the temporary, then renames it over the file.
  void Commit();

 private:
  void OpenStraight();

  std::string name_;
  std::filesystem::path target_;     // the real file, links resolved
  std::filesystem::path temporary_;  // empty when the target is written straight
  FileWriter writer_;
  bool committed_ = false;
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

// Erases a file; run-time error when it cannot (2 when it does not exist).
void EraseFile(std::string_view dos_path);
// Gives a file a new name; run-time error when it cannot (5 when the new name exists).
void RenameFile(std::string_view from, std::string_view to);
// Puts the file `from` in the place of `to` in one step: `to` is the old file or the new
// one at every moment. The real file behind a link is replaced and keeps its mode.
// Across file systems the content is copied through a ReplacementFile and `from` erased
// afterwards. Run-time error when it cannot (5 when the user may not write `to`).
void MoveOver(std::string_view from, std::string_view to);
// True when the path names an existing plain file that can be opened for reading.
bool FileExists(std::string_view dos_path);
// True when anything stands at the path's name: a file, a directory, or a symbolic link,
// one that leads nowhere included.
bool NameExists(std::string_view dos_path);
// Forces a directory's entries to the disk.
void SyncDirectory(const std::filesystem::path& host_dir);

}  // namespace platform
