// Whole 64-bit words read and written in big-endian order (the first byte the most
// significant), as a bit stream packs them, through the compiler's byte swap.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace platform {

inline std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little)
    v = __builtin_bswap64(v);
  return v;
}

inline void StoreBigEndian64(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little)
    v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}

}  // namespace platform
