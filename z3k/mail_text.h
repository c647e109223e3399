// Encoded texts and pieces as they arrive by mail, read line by line: a line ends at
// CR LF, at LF or at a CR alone (a terminal capture of a packet session ends its lines
// with CR), in any mixture; a Ctrl-Z ends the text; a line longer than 128 characters is
// cut and the rest of it skipped; reading past the end gives empty lines. Every line
// read has its number in the file, and the offset where the next one begins, so that a
// reader can come back to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/byte_reader.h"

namespace z3k {

class MailText {
 public:
  static constexpr size_t kWidth = 128;
  static constexpr size_t kBlockSize = size_t{1} << 17;
  // A file up to this size may be held whole, so that coming back to a line reads nothing.
  static constexpr size_t kWholeFileLimit = size_t{4} << 20;

  MailText() = default;
  MailText(const MailText&) = delete;
  MailText& operator=(const MailText&) = delete;

  // Opens the file; false when it cannot be opened. With `hold_whole`, a file up to
  // kWholeFileLimit is read into memory whole.
  bool Open(std::string_view dos_path, bool hold_whole = false);
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& name() const { return name_; }
  // The file's length in bytes when it was opened.
  std::uint64_t size() const { return size_; }

  // Reads the next line; the view stays valid until the next ReadLine.
  std::string_view ReadLine();
  // The line most recently read.
  std::string_view line() const { return line_; }
  // True when nothing but a Ctrl-Z is left to read.
  bool AtEnd() {
    DropPendingLf();
    return start_ == end_ && !Fill();
  }
  // The number of the line most recently read, from 1.
  std::uint64_t line_number() const { return line_number_; }
  // True when the line most recently read stands in the file as a DOS text line: ended
  // with CR LF and not cut.
  bool LineAsWritten() const { return crlf_ && !cut_; }
  // The bytes of the file from `from` to `to` when they are in memory; false otherwise.
  bool BytesInHand(std::uint64_t from, std::uint64_t to, std::string_view& bytes) const;
  // True when the line most recently read ended with a CR that no LF followed.
  bool EndedWithLoneCr() {
    DropPendingLf();
    return lone_cr_;
  }
  // Where the next line begins, as a byte offset in the file.
  std::uint64_t offset() {
    DropPendingLf();
    return offset_ + start_;
  }
  // Goes on reading at `offset` (from an earlier offset()), as line `line_number` + 1.
  void Seek(std::uint64_t offset, std::uint64_t line_number);

  // The bytes after the lines read so far, as they stand, for a reader that cuts lines
  // itself and looks for the Ctrl-Z itself; 0 at the end. ReadLine is not called after it.
  size_t ReadRest(char* data, size_t size);

 private:
  // Reads more of the file after the bytes in hand; false when nothing more came.
  bool Fill();
  // Drops the bytes before `start_`, so that a line that runs past the end of the
  // buffer can be read whole.
  void Compact();
  void TakeLine(const char* data, size_t length, size_t consumed);
  // A line longer than the whole buffer: its first characters are kept, the rest is
  // passed over up to its line end.
  void TakeLongLine();
  // Copies the line in hand out of the buffer before the buffer changes.
  void KeepLine();
  // A line that ended with the last byte in hand, a CR, may go on with its LF in the
  // next block: that LF belongs to the line end.
  void DropPendingLf();

  platform::ByteReader file_;
  std::string name_;
  std::uint64_t size_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
  std::uint64_t offset_ = 0;  // of the buffer's first byte in the file
  bool file_ended_ = false;   // the file has no more bytes, or a Ctrl-Z came
  // The line in hand: in the buffer, or in `kept_` once the buffer is to be refilled.
  std::string_view line_;
  std::string kept_;
  std::uint64_t line_number_ = 0;
  bool lone_cr_ = false;
  bool pending_lf_ = false;
  bool crlf_ = false;
  bool cut_ = false;
  size_t capacity_ = 0;
};

}  // namespace z3k
