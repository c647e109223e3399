#include "z3k/base95.h"

#include <cstring>

#include "platform/byte_order.h"
#include "platform/vector16.h"

namespace z3k {
namespace {

using platform::LoadBigEndian64;
using platform::StoreBigEndian64;

bool AllZero56(const std::uint8_t* p) {
  std::uint64_t any = 0;
  for (int k = 0; k < 7; ++k) {
    std::uint64_t v;
    std::memcpy(&v, p + 8 * k, sizeof v);
    any |= v;
  }
  return any == 0;
}

// Cuts one symbol from the top of a left-aligned bit window. The first six bits decide
// the width: 31 to 63 is a six-bit symbol, anything lower takes a seventh bit, which
// lands in bit 6 of the character's value. Written without branches, which random data
// would mispredict half of the time.
inline char CutSymbol(std::uint64_t& window, int& available) {
  constexpr std::uint64_t kSixBitsFrom31 = std::uint64_t{31} << 58;
  std::uint64_t seven = window < kSixBitsFrom31 ? 1 : 0;
  std::uint64_t first_six = window >> 58;
  std::uint64_t seventh_bit = (window >> 57) & seven;
  window = (window << 6) << seven;
  available -= 6 + static_cast<int>(seven);
  return static_cast<char>(first_six + (seventh_bit << 6) + 32);
}

// The bits a data character stands for, and their number (6 or 7). Characters outside
// 32 to 126 take the seven-bit path with whatever bits they carry; the character count
// of the encoded text is what guards against them.
inline std::uint32_t SymbolBits(char c, int& width) {
  std::uint32_t v = static_cast<std::uint8_t>(c - 32);
  // Without branches: the width of random text cannot be predicted.
  std::uint32_t seven = v - 31 > 32 ? 1 : 0;  // outside 31 to 63
  std::uint32_t mask = 0u - seven;
  width = 6 + static_cast<int>(seven);
  std::uint32_t seven_bits = ((v & 63) << 1) | ((v >> 6) & 1);
  return (seven_bits & mask) | (v & ~mask);
}

// Sixteen characters at a time, in vectors of sixteen bytes. Each stage joins neighbours: bytes
// to pairs in 16-bit lanes, pairs to quads in 32-bit lanes, quads to eights in 64-bit
// lanes; a lane's shift by its right neighbour's width is a multiplication or a series
// of doublings, since the widths differ in every lane.
using platform::U16x8;
using platform::U32x4;
using platform::U64x2;
using platform::U8x16;

// The bits of characters 0-7 and 8-15 of `chars`, each run joined in order, and their
// numbers of bits: the rule of SymbolBits on all sixteen at once.
inline void SixteenSymbols(const char* chars, std::uint64_t (&runs)[2], int (&widths)[2]) {
  U8x16 c;
  std::memcpy(&c, chars, sizeof c);
  U8x16 v = c - 32;
  U8x16 six = (U8x16)((U8x16)(v - 31) <= 32);  // all ones for a six-bit symbol
  U8x16 seven_bits = ((v << 1) & 0x7E) | ((v >> 6) & 1);
  U8x16 bits = (seven_bits & ~six) | (v & six);
  U8x16 seven = ~six & 1;

  U16x8 byte_bits = (U16x8)bits;
  U16x8 byte_seven = (U16x8)seven;
  U16x8 second_seven = byte_seven >> 8;
  U16x8 pairs = (byte_bits & 0xFF) * (64 + (second_seven << 6)) + (byte_bits >> 8);
  U16x8 pair_extra = (byte_seven & 0xFF) + second_seven;  // width - 12

  U32x4 pair_bits = (U32x4)pairs;
  U32x4 pair_extras = (U32x4)pair_extra;
  U32x4 second_extra = pair_extras >> 16;
  U32x4 shifted = (pair_bits & 0xFFFF) << 12;
  shifted += shifted & (U32x4)(second_extra >= 1);
  shifted += shifted & (U32x4)(second_extra >= 2);
  U32x4 quads = shifted | (pair_bits >> 16);
  U32x4 quad_extra = (pair_extras & 0xFFFF) + second_extra;  // width - 24

  U64x2 quad_bits = (U64x2)quads;
  U64x2 quad_extras = (U64x2)quad_extra;
  U64x2 later = quad_extras >> 32;  // 0 to 4
  U64x2 eights = (quad_bits & 0xFFFFFFFF) << 24;
  U64x2 by_two = -(later & 1), by_four = -((later >> 1) & 1), by_sixteen = -((later >> 2) & 1);
  eights += eights & by_two;
  eights = (eights & ~by_four) | ((eights << 2) & by_four);
  eights = (eights & ~by_sixteen) | ((eights << 4) & by_sixteen);
  eights |= quad_bits >> 32;
  U64x2 eight_extra = (quad_extras & 0xFFFFFFFF) + later;  // width - 48

  runs[0] = eights[0];
  runs[1] = eights[1];
  widths[0] = 48 + static_cast<int>(eight_extra[0]);
  widths[1] = 48 + static_cast<int>(eight_extra[1]);
}

}  // namespace

int Base95Encoder::Take(std::uint8_t byte, char* out) {
  accumulator_ = (accumulator_ << 8) | byte;
  bit_count_ += 8;
  int written = 0;
  // A symbol is only cut once seven bits are on hand, even when the first six would make
  // a six-bit symbol: the decoder relies on the same rule at the end of the stream.
  while (bit_count_ >= 7) {
    std::uint32_t first_six = (accumulator_ >> (bit_count_ - 6)) & 63;
    if (first_six >= 31) {
      out[written++] = static_cast<char>(first_six + 32);
      bit_count_ -= 6;
    } else {
      std::uint32_t seventh_bit = (accumulator_ >> (bit_count_ - 7)) & 1;
      out[written++] = static_cast<char>(first_six + 64 * seventh_bit + 32);
      bit_count_ -= 7;
    }
    accumulator_ &= (1u << bit_count_) - 1;
  }
  return written;
}

size_t Base95Encoder::TakeMany(const std::uint8_t* bytes, size_t size, char* out) {
  size_t written = 0;
  size_t i = 0;
  if (size >= 16) {
    // Work on a 64-bit window of the stream. Within the stream the symbol boundaries
    // follow from the bits alone, so cutting whenever seven bits are known gives the
    // same characters as the byte-by-byte rule.
    std::uint64_t window =
        bit_count_ ? static_cast<std::uint64_t>(accumulator_) << (64 - bit_count_) : 0;
    int available = bit_count_;
    while (i + 8 <= size) {
      // A run of zero bits is all seven-bit symbols of value 0: while the bits on hand are
      // zeros, every 56 zero bytes that follow are 64 spaces, and the same zeros are left
      // on hand.
      while (window == 0 && i + 64 <= size && AllZero56(bytes + i)) {
        std::memset(out + written, ' ', 64);
        written += 64;
        i += 56;
      }
      window |= LoadBigEndian64(bytes + i) >> available;
      int whole_bytes = (64 - available) >> 3;
      i += static_cast<size_t>(whole_bytes);
      available += 8 * whole_bytes;
      if (available < 64)
        window &= ~std::uint64_t{0} << (64 - available);
      // At least 57 bits are on hand; eight symbols take at most 56 of them.
      for (int s = 0; s < 8; ++s) out[written++] = CutSymbol(window, available);
    }
    while (available >= 7) out[written++] = CutSymbol(window, available);
    accumulator_ = available ? static_cast<std::uint32_t>(window >> (64 - available)) : 0;
    bit_count_ = available;
  }
  for (; i < size; ++i) written += static_cast<size_t>(Take(bytes[i], out + written));
  return written;
}

void Base95Encoder::Finish(char* out) const {
  out[0] = static_cast<char>(accumulator_ + 32);
  out[1] = static_cast<char>(bit_count_ + 32);
}

bool Base95Decoder::Take(char c, std::uint8_t& byte) {
  int width;
  std::uint32_t bits = SymbolBits(c, width);
  accumulator_ = (accumulator_ << width) | bits;
  bit_count_ += width;
  if (bit_count_ < 8)
    return false;
  bit_count_ -= 8;
  byte = static_cast<std::uint8_t>(accumulator_ >> bit_count_);
  accumulator_ &= (std::uint64_t{1} << bit_count_) - 1;
  return true;
}

size_t Base95Decoder::TakeMany(const char* chars, size_t size, std::uint8_t* out) {
  std::uint64_t accumulator = accumulator_;
  int bit_count = bit_count_;
  size_t written = 0;
  // Eight characters add at most 56 bits to the fewer than 8 on hand, so each run fits in
  // 64 bits; its complete bytes then leave in one store.
  auto add_bits = [&](std::uint64_t bits, int width) {
    accumulator = (accumulator << width) | bits;
    bit_count += width;
    if (bit_count >= 8) {
      StoreBigEndian64(out + written, accumulator << (64 - bit_count));
      written += static_cast<size_t>(bit_count >> 3);
      bit_count &= 7;
      accumulator &= (std::uint64_t{1} << bit_count) - 1;
    }
  };
  size_t i = 0;
  // The lanes of the vectors are taken apart as little-endian.
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 16 <= size; i += 16) {
      std::uint64_t runs[2];
      int widths[2];
      SixteenSymbols(chars + i, runs, widths);
      add_bits(runs[0], widths[0]);
      add_bits(runs[1], widths[1]);
    }
  }
  for (; i < size; ++i) {
    int width;
    std::uint32_t bits = SymbolBits(chars[i], width);
    add_bits(bits, width);
  }
  accumulator_ = accumulator;
  bit_count_ = bit_count;
  return written;
}

Base95Decoder::Trailer Base95Decoder::Finish(char value, char count, std::uint8_t& byte) {
  int left_over = static_cast<std::uint8_t>(count) - 32;
  // The encoder never leaves more than six bits; a larger count is damage.
  if (left_over < 0 || left_over > 6)
    return Trailer::kMalformed;
  std::uint32_t bits =
      (static_cast<std::uint32_t>(static_cast<std::uint8_t>(value)) - 32) & ((1u << left_over) - 1);
  accumulator_ = (accumulator_ << left_over) | bits;
  bit_count_ += left_over;
  if (bit_count_ % 8 != 0)
    return Trailer::kMalformed;
  if (bit_count_ == 0)
    return Trailer::kNoByte;
  byte = static_cast<std::uint8_t>(accumulator_);
  bit_count_ = 0;
  accumulator_ = 0;
  return Trailer::kByte;
}

}  // namespace z3k
