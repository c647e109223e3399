// The floor of a scan of a log on several threads: the line feeds of a file counted by
// one thread per processor (or THREADS), each reading its share in blocks of 1 MiB with
// pread. No line is cut and nothing is kept: what is left is reading the file and looking
// at every byte once. Prints the count, as `wc -l` does.
//
// Built by bench/logs.sh: c++ -O3 -march=native -pthread bench/pread_lines.cpp
#include <fcntl.h>
#include <immintrin.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBlock = 1 << 20;

// Counted in runs of 255 bytes into one byte each, a loop that the compiler turns into
// vector compares.
std::uint64_t LineFeedsIn(const unsigned char* data, size_t size) {
  std::uint64_t count = 0;
  for (size_t at = 0; at < size;) {
    const size_t end = std::min(size, at + 255);
    unsigned char run = 0;
    for (; at < end; ++at) run = static_cast<unsigned char>(run + (data[at] == '\n'));
    count += run;
  }
  return count;
}

// 32 bytes at a time with AVX2, as `wc -l` counts where the processor has it.
__attribute__((target("avx2,popcnt"))) std::uint64_t LineFeedsInAvx2(const unsigned char* data,
                                                                     size_t size) {
  const __m256i line_feed = _mm256_set1_epi8('\n');
  std::uint64_t count = 0;
  size_t at = 0;
  for (; at + 32 <= size; at += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
    const auto mask =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, line_feed)));
    count += static_cast<std::uint64_t>(__builtin_popcount(mask));
  }
  return count + LineFeedsIn(data + at, size - at);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");

std::uint64_t CountLineFeeds(int fd, off_t begin, off_t end) {
  std::vector<unsigned char> block(kBlock);
  std::uint64_t count = 0;
  for (off_t at = begin; at < end;) {
    const size_t wanted = static_cast<size_t>(std::min<off_t>(kBlock, end - at));
    const ssize_t got = ::pread(fd, block.data(), wanted, at);
    if (got <= 0)
      break;
    count += kHasAvx2 ? LineFeedsInAvx2(block.data(), static_cast<size_t>(got))
                      : LineFeedsIn(block.data(), static_cast<size_t>(got));
    at += got;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pread_lines FILE\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const char* wanted = std::getenv("THREADS");
  unsigned threads = wanted ? static_cast<unsigned>(std::atoi(wanted))
                            : std::max(1u, std::thread::hardware_concurrency());
  threads = std::max(1u, threads);
  std::vector<std::uint64_t> counts(threads);
  std::vector<std::thread> workers;
  const off_t share = st.st_size / threads + 1;
  for (unsigned i = 0; i < threads; ++i) {
    workers.emplace_back([&, i] {
      const off_t begin = std::min<off_t>(st.st_size, share * i);
      counts[i] = CountLineFeeds(fd, begin, std::min<off_t>(st.st_size, begin + share));
    });
  }
  std::uint64_t total = 0;
  for (unsigned i = 0; i < threads; ++i) {
    workers[i].join();
    total += counts[i];
  }
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}
