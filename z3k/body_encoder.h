// The body of an encoded text: the base-95 characters of a byte stream, trailer
// included, 71 to a line, every line ended with CR LF.
//
// A large stream is encoded in blocks on several threads. Where a block begins, the
// symbol boundaries depend on everything before it; so each block is first encoded as if
// a symbol began at its first bit, and joined to the block before by encoding its first
// bytes again from the true state until a true boundary meets one of the guessed ones:
// from there on the two codings are the same. Most data meets within a few symbols.
// Data whose boundaries never meet (long runs of zeros, whose symbols are all seven bits)
// is encoded again, in block order, from the true state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace z3k {

struct BodyEncoding {
  // Reads up to `size` bytes into `data`; 0 at the end of the input.
  std::function<size_t(char* data, size_t size)> read;
  // Takes the next piece of the body and the number of input bytes it came from (0 for
  // the last piece, the trailer); false stops the encoding.
  std::function<bool(std::string_view text, size_t bytes)> write;
  // Threads that encode; 0 encodes on the caller's thread, with no thread started.
  size_t workers = 0;
  size_t block_size = 256 * 1024;
};

// Encodes the whole input; false when `write` stopped it.
bool EncodeBody(const BodyEncoding& encoding);

}  // namespace z3k
