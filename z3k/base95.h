// The base-95 code: a variable-width bit code that turns any byte stream into printable
// ASCII (codes 32 to 126) and back. Each character carries six or seven bits of the
// stream; two trailer characters carry the bits left over at the end and their number.
// Pure computation: no I/O, no messages, no allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace z3k {

class Base95Encoder {
 public:
  // The most characters that TakeMany can write for `byte_count` bytes.
  static constexpr size_t MaxChars(size_t byte_count) { return (byte_count * 8) / 6 + 2; }

  void Start() {
    accumulator_ = 0;
    bit_count_ = 0;
  }
  // Takes one byte and writes the one or two characters it completes; returns how many.
  int Take(std::uint8_t byte, char* out);
  // Takes `size` bytes and writes their characters; returns how many. The same
  // characters as Take, byte by byte.
  size_t TakeMany(const std::uint8_t* bytes, size_t size, char* out);
  // Writes the two trailer characters.
  void Finish(char* out) const;
  // The bits taken but not yet emitted, 0 to 6.
  int PendingBits() const { return bit_count_; }

 private:
  std::uint32_t accumulator_ = 0;  // the bit_count_ low bits are the bits not yet emitted
  int bit_count_ = 0;              // at most 6 between calls
};

class Base95Decoder {
 public:
  enum class Trailer { kNoByte, kByte, kMalformed };

  void Start() {
    accumulator_ = 0;
    bit_count_ = 0;
  }
  // Goes on with a stream whose earlier characters were decoded elsewhere: the
  // `bit_count` low bits of `bits` (fewer than 8) are the bits on hand. A part of a stream
  // that begins in the middle of a byte starts with as many zero bits, which the earlier
  // part's last byte then fills in.
  void Resume(std::uint64_t bits, int bit_count) {
    accumulator_ = bits & ((std::uint64_t{1} << bit_count) - 1);
    bit_count_ = bit_count;
  }
  // The bits on hand that make no whole byte yet: their number, and in `byte` the bits
  // as the first bits of a byte.
  int PendingBits(std::uint8_t& byte) const {
    byte = static_cast<std::uint8_t>(accumulator_ << (8 - bit_count_));
    return bit_count_;
  }
  // The number of bits that a data character stands for: 6 or 7.
  static int Width(char c) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(c - 32) - 31) <= 32 ? 6 : 7;
  }

  // Takes one data character; true when it completes a byte, which goes to `byte`.
  bool Take(char c, std::uint8_t& byte);
  // Takes `size` data characters and writes the bytes they complete; returns how many.
  // The same bytes as Take, character by character, for any characters. `out` needs room
  // for size * 7 / 8 + 8 bytes (the stores run a little past the bytes they complete).
  size_t TakeMany(const char* chars, size_t size, std::uint8_t* out);
  // Finishes with the last two characters of the stream (`value` and `count`). A count
  // that does not complete whole bytes with the bits on hand is malformed.
  Trailer Finish(char value, char count, std::uint8_t& byte);

 private:
  std::uint64_t accumulator_ = 0;  // the bit_count_ low bits are the bits not yet emitted
  int bit_count_ = 0;              // below 8 between calls
};

}  // namespace z3k
