// The body of an encoded text back into bytes, read as DOS text lines: a line ends at LF
// (a CR before it is dropped), only its first 128 characters count, and a Ctrl-Z ends the
// text. The body runs from the line after the header up to the end line, or up to a
// blank line or the end of the text, which means the end line is missing. The last two
// characters of the body are the trailer, known only when the body has ended.
//
// A large text is decoded in blocks of whole lines on several threads. The decoder knows
// each character's width from the character itself: each block counts its bits, the
// counts summed in block order give every block's first bit, and the blocks are then
// decoded at the same time, the byte that two blocks share joined as they are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "z3k/base95.h"

namespace z3k {

struct BodyDecoding {
  // Reads up to `size` bytes of the text after the header line; 0 at the end.
  std::function<size_t(char* data, size_t size)> read;
  // Takes the next decoded bytes and the number of body characters read for them (for the
  // progress display); false stops the decoding.
  std::function<bool(std::string_view bytes, std::uint64_t characters)> write;
  // Threads that decode; 0 decodes on the caller's thread, with no thread started.
  size_t workers = 0;
  size_t block_size = 256 * 1024;
};

struct BodyEnd {
  enum class Kind {
    kEndLine,    // the end line came: `end_line`, and the trailer
    kNoEndLine,  // a blank line or the end of the text came first
    kStopped,    // `write` stopped the decoding
  };
  Kind kind = Kind::kNoEndLine;
  std::string end_line;
  // 1 for every body character, 2 for every line read after the first body line (the end
  // line included): for a text as the encoder wrote it, the count on the end line.
  std::uint64_t count = 0;
  std::uint64_t characters = 0;  // body characters, the trailer included
  // The last two body characters, when there are two. Every byte before the bits of the
  // trailer has been written; `decoder` holds the bits after the last of them, to be
  // finished with the trailer.
  char trailer[2] = {0, 0};
  Base95Decoder decoder;
};

BodyEnd DecodeBody(const BodyDecoding& decoding);

}  // namespace z3k
