// Sixteen bytes as one value, in the vector types that the compiler maps to the
// machine's SIMD registers (or to plain code where it has none). Arithmetic, shifts and
// comparisons work lane by lane; a cast between them reinterprets the same sixteen bytes.
#pragma once

#include <cstdint>

namespace platform {

typedef std::uint8_t U8x16 __attribute__((vector_size(16)));
typedef std::uint16_t U16x8 __attribute__((vector_size(16)));
typedef std::uint32_t U32x4 __attribute__((vector_size(16)));
typedef std::uint64_t U64x2 __attribute__((vector_size(16)));

}  // namespace platform
