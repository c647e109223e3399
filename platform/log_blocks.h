// Fast reading of a large log: a plain file read in blocks at any offset, so that several
// threads can each read a part of it, and the line-feed search over 64 bytes at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// A plain file read in blocks at offsets, through the descriptor of a text reader that
// has it open (so that a log is opened once, however it is read), or opened for nothing
// but its blocks. Its size is taken when the blocks are made: what its writer appends
// later is left for the next run.
class BlockFile {
 public:
  BlockFile() = default;
  // Blocks of the reader's file; none (IsOpen false) when the reader is not open or its
  // file is no plain file (a pipe or a device cannot be read at offsets). The reader must
  // stay open while the blocks are read.
  explicit BlockFile(const TextReader& reader);
  ~BlockFile();
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // Opens the file for a reader that needs nothing but its blocks (one that reads it from
  // the end, say); false when it cannot be opened or is no plain file.
  bool Open(std::string_view dos_path);

  bool IsOpen() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }

  // Reads up to `size` bytes at `offset`; fewer only at the end of the file (or when the
  // file has shrunk since the blocks were made). Run-time error 100 when the read fails.
  // Several threads may read at once.
  size_t ReadAt(std::uint64_t offset, char* data, size_t size) const;

  // True when the file was rewritten rather than only appended to since the blocks were
  // made: it is shorter now, a read ended early, or its first bytes are others. Parts
  // read at different moments of such a rewrite do not belong to one log.
  bool ChangedSinceMade() const;

 private:
  static constexpr size_t kHeadSize = 4096;

  // Takes the descriptor of a plain file of `size` bytes.
  void Take(int fd, std::uint64_t size);
  // The first bytes of the file as they are now.
  std::string ReadHead() const;

  int fd_ = -1;
  bool owned_ = false;  // opened here, and closed here
  std::uint64_t size_ = 0;
  std::string name_;
  std::string head_;
  mutable std::atomic<bool> short_read_ = false;
};

// Bit i of the result is set when p[i] is `byte`; 64 bytes at p must be readable.
inline std::uint64_t ByteMask64(const char* p, char byte) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(byte);
  std::uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    mask |= static_cast<std::uint64_t>(bits) << (16 * i);
  }
  return mask;
#else
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= static_cast<std::uint64_t>(p[i] == byte) << i;
  return mask;
#endif
}

// Bit i of the result is set when p[i] is `byte`, for the `size` bytes at p (16 to 32 of
// them). Reads no byte outside them.
inline std::uint32_t ByteMask16To32(const char* p, size_t size, char byte) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(byte);
  __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + size - 16));
  auto head_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(head, wanted)));
  auto tail_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(tail, wanted)));
  return head_bits | tail_bits << (size - 16);
#else
  std::uint32_t mask = 0;
  for (size_t i = 0; i < size; ++i) mask |= static_cast<std::uint32_t>(p[i] == byte) << i;
  return mask;
#endif
}

// True when one of the `size` bytes at p is `byte`, looked for 32 bytes at a time without
// reading past them: a log line of up to 80 characters takes three looks at most.
inline bool HoldsByte(const char* p, size_t size, char byte) {
#if defined(__SSE2__)
  if (size >= 16) {
    const __m128i wanted = _mm_set1_epi8(byte);
    auto look = [&](size_t at) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      return _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
    };
    size_t at = 0;
    for (; at + 32 <= size; at += 32) {
      if ((look(at) | look(at + 16)) != 0)
        return true;
    }
    // The last 16 to 31 bytes, some of them looked at already.
    if (at < size)
      return (look(size - 16) | look(at + 16 <= size ? at : size - 16)) != 0;
    return false;
  }
#endif
  for (size_t i = 0; i < size; ++i) {
    if (p[i] == byte)
      return true;
  }
  return false;
}

// Bit i of the result is set when p[i] is a line feed; 64 bytes at p must be readable.
inline std::uint64_t LineFeedMask64(const char* p) {
  return ByteMask64(p, '\n');
}

}  // namespace platform
