// DOS text read as the programs expect it: CR LF or LF line ends, Ctrl-Z ends the
// file, lines cut to a width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/open_directory.h"

namespace platform {

constexpr size_t kTextLineWidth = 255;
// The width that reads a line whole, however long: for a file that a program consumes or
// rewrites, where a cut line would be lost.
constexpr size_t kWholeLine = static_cast<size_t>(-1);

// A text file opened for reading.
class TextReader {
 public:
  // A plain file's blocks are read at offsets through the reader's own descriptor, so
  // that a log is opened once however it is read.
  friend class BlockFile;

  // The reader takes the file in blocks of this size.
  static constexpr size_t kBlockSize = size_t{1} << 17;
  // The blocks of a file opened with OpenStartIn: room for the first lines of a message.
  static constexpr size_t kStartBlockSize = size_t{1} << 10;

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
  // Opens the file `name` of `dir` as OpenIn does, for a program that reads only the first
  // lines of many small files (the header of each message): the file is not looked at
  // first and its blocks are small, so that it costs an open, one read and a close. A
  // directory at the name, which OpenIn refuses, fails at the first read with the same
  // report of the open (EACCES).
  bool OpenStartIn(const OpenDirectory& dir, std::string_view name);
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
  // The open file's length in bytes; 0 when it is not open.
  std::uint64_t Size() const;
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
        if (length > 0 && data[length - 1] == '\r')
          --length;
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
  int PeekByte();       // -1 at the end of the text (end of data or Ctrl-Z)
  // Keeps the path of the entry `name` of `dir` for the reports; returns the name in it.
  const char* NameIn(const OpenDirectory& dir, std::string_view name);

  int fd_ = -1;
  int error_ = 0;
  bool ended_ = false;
  bool regular_ = false;            // a plain file: a short read is its end
  size_t block_size_ = kBlockSize;  // what Fill asks for
  bool ctrl_z_ = false;             // the text ended at a Ctrl-Z
  bool last_line_ended_ = true;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
  bool keep_ctrl_z_inside_ = false;
  bool ctrl_z_inside_ = false;
  size_t held_ctrl_z_ = 0;  // Ctrl-Zs at the end of the last block, maybe the end mark
};

}  // namespace platform
