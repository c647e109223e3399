// Encoded texts and pieces read line by line as DOS texts: CR LF or a lone LF ends a
// line, a Ctrl-Z ends the text, a line longer than 128 characters is cut and the rest of
// it skipped, and reading past the end gives empty lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace z3k {

class LineBuffer {
 public:
  static constexpr size_t kWidth = 128;

  LineBuffer();
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // Opens the file; false when it cannot be opened.
  bool Open(std::string_view dos_path);
  void Close();
  // Starts again from the first line (the file is opened anew).
  bool Rewind();
  // The file's length in bytes when it was opened.
  std::uint64_t size() const { return size_; }

  // Reads the next line; the view stays valid until the next ReadLine.
  std::string_view ReadLine();
  // The line most recently read.
  std::string_view line() const { return line_; }
  // True when nothing but a Ctrl-Z is left to read.
  bool AtEnd();
  // Reads the bytes after the lines read so far, as they stand, for a reader that cuts
  // lines itself (and looks for the Ctrl-Z itself); 0 at the end. ReadLine is not called
  // again after this.
  size_t ReadRest(char* data, size_t size);

 private:
  bool Fill();

  platform::ByteReader file_;
  std::string path_;
  std::uint64_t size_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
  bool ended_ = false;     // the data or the text (a Ctrl-Z) has ended
  std::string long_line_;  // a line that runs across a refill
  std::string kept_line_;  // the line in hand, when a refill would overwrite it
  std::string_view line_;
};

}  // namespace z3k
