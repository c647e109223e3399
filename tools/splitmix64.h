// The sample makers' random numbers: splitmix64, small, fast, and the same numbers with
// every compiler and library (the standard library's distributions promise no such
// thing), so that a seed always gives the same bytes.
#pragma once

#include <cstdint>

namespace tools {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

}  // namespace tools
