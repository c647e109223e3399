// A preloaded library that rewrites a log in place while a program reads it in blocks
// from several threads, at the one moment that makes the parts disagree: the first block
// read in the second half of the file gets the old bytes, then the file is rewritten
// (truncated and written anew, as `cp` does) with the bytes of another file, and the
// block reads of the first half, held back until then, get the new ones.
//
// QVX_REWRITE_LOG   the log's path
// QVX_REWRITE_WITH  the file whose bytes replace the log's
//
// Reads of less than 64 KiB (probes for line ends, the first line) pass untouched, and
// so does everything once the log is rewritten, or after two seconds without a read in
// the second half (a run that reads the log on one thread).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

using PreadFn = ssize_t (*)(int, void*, size_t, off_t);

constexpr size_t kBlockRead = 1 << 16;

std::mutex mutex;
std::condition_variable rewritten_cv;
bool rewritten = false;
off_t half = -1;  // half the log's size when it was first read in blocks

PreadFn RealPread(const char* name) {
  return reinterpret_cast<PreadFn>(::dlsym(RTLD_NEXT, name));
}

bool IsTheLog(int fd) {
  const char* log = std::getenv("QVX_REWRITE_LOG");
  struct stat of_fd {};
  struct stat of_log {};
  return log && ::fstat(fd, &of_fd) == 0 && ::stat(log, &of_log) == 0 &&
         of_fd.st_ino == of_log.st_ino && of_fd.st_dev == of_log.st_dev;
}

void RewriteLog() {
  const char* log = std::getenv("QVX_REWRITE_LOG");
  const char* with = std::getenv("QVX_REWRITE_WITH");
  if (!log || !with)
    return;
  int in = ::open(with, O_RDONLY | O_CLOEXEC);
  int out = ::open(log, O_WRONLY | O_TRUNC | O_CLOEXEC);
  char buffer[1 << 16];
  ssize_t got;
  while (in >= 0 && out >= 0 && (got = ::read(in, buffer, sizeof buffer)) > 0) {
    if (::write(out, buffer, static_cast<size_t>(got)) != got)
      break;
  }
  if (in >= 0)
    ::close(in);
  if (out >= 0)
    ::close(out);
}

ssize_t Pread(PreadFn real, int fd, void* data, size_t size, off_t offset) {
  if (size < kBlockRead || !IsTheLog(fd))
    return real(fd, data, size, offset);
  std::unique_lock<std::mutex> lock(mutex);
  if (rewritten)
    return real(fd, data, size, offset);
  if (half < 0) {
    struct stat st {};
    half = ::fstat(fd, &st) == 0 ? st.st_size / 2 : 0;
  }
  if (offset >= half) {
    const ssize_t got = real(fd, data, size, offset);
    RewriteLog();
    rewritten = true;
    rewritten_cv.notify_all();
    return got;
  }
  rewritten_cv.wait_for(lock, std::chrono::seconds(2), [] { return rewritten; });
  lock.unlock();
  return real(fd, data, size, offset);
}

}  // namespace

// The two names a program may call pread by, given as symbol names: the C library's
// header may make one stand for the other.
extern "C" ssize_t InterposedPread(int fd, void* data, size_t size, off_t offset) __asm__("pread");
extern "C" ssize_t InterposedPread64(int fd, void* data, size_t size,
                                     off_t offset) __asm__("pread64");

ssize_t InterposedPread(int fd, void* data, size_t size, off_t offset) {
  static const PreadFn real = RealPread("pread");
  return Pread(real, fd, data, size, offset);
}

ssize_t InterposedPread64(int fd, void* data, size_t size, off_t offset) {
  static const PreadFn real = RealPread("pread64");
  return Pread(real, fd, data, size, offset);
}
