// Encoded texts and pieces read line by line as DOS texts: CR LF or a lone LF ends a
// line, a Ctrl-Z ends the text, a line longer than 128 characters is cut and the rest of
// it skipped, and reading past the end gives empty lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_reader.h"

namespace z3k {

// The platform text reader at the codec's width, holding a copy of the line in hand so
// that it outlives the refill that AtEnd may make.
class LineBuffer {
 public:
  static constexpr size_t kWidth = 128;

  // Opens the file; false when it cannot be opened.
  bool Open(std::string_view dos_path);
  void Close() { text_.Close(); }
  // The file's length in bytes when it was opened.
  std::uint64_t size() const { return size_; }

  // Reads the next line; the view stays valid until the next ReadLine.
  std::string_view ReadLine() {
    text_.ReadLine(line_, kWidth);
    return line_;
  }
  // The line most recently read.
  std::string_view line() const { return line_; }
  // True when nothing but a Ctrl-Z is left to read.
  bool AtEnd() { return text_.AtEnd(); }

 private:
  platform::TextReader text_;
  std::uint64_t size_ = 0;
  std::string line_;
};

}  // namespace z3k
