/*
 * Turns DOS texts into the form the locale can show and gathers them in a buffer before writing.
 * Text passes from Write through WriteRaw to Flush and WriteAll, while large blocks of bytes skip
 * the buffer. The shared streams are made at first use and live until the process ends, so what is
 * buffered must be flushed before a pause and at exit.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr size_t kFlushAt = 1 << 15;

int OpenTerminal() {
  int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  return fd;
}

void FlushAtExit() {
  FlushConsoles();
}

}  // namespace

ConsoleStream::ConsoleStream(int fd, ConsoleStream* ahead)
    : fd_(fd), ahead_(ahead), is_terminal_(::isatty(fd) == 1) {}

ConsoleStream::~ConsoleStream() {
  Flush();
}

void ConsoleStream::Write(std::string_view text) {
  if (ShowsAsItIs(text)) {
    WriteRaw(text);
  } else {
    WriteRaw(ConsoleForm(text));
  }
}

void ConsoleStream::Line(std::string_view text) {
  Write(text);
  WriteRaw("\n");
}

void ConsoleStream::WriteRaw(std::string_view bytes) {
  if (ahead_)
    ahead_->Flush();
  buffer_.append(bytes);
  // Only output to a file or pipe with no stream ahead of it waits for the buffer to fill.
  if (buffer_.size() >= kFlushAt || is_terminal_ || ahead_)
    Flush();
}

void ConsoleStream::WriteBytes(std::string_view bytes) {
  // A whole page goes out as it is, not copied into the buffer first.
  if (bytes.size() < kFlushAt) {
    WriteRaw(bytes);
    return;
  }
  if (ahead_)
    ahead_->Flush();
  // Text buffered earlier must go out first to keep its place before these bytes.
  Flush();
  WriteAll(bytes);
}

bool ConsoleStream::WriteAll(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size() && !failed_) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // A failure is final: later writes on this stream are dropped, and each later Flush returns
      // false.
      failed_ = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  return !failed_;
}

bool ConsoleStream::Flush() {
  WriteAll(buffer_);
  // Emptied even after a failure, so a dead stream does not gather text without end.
  buffer_.clear();
  return !failed_;
}

void ConsoleStream::ClearScreen() {
  if (is_terminal_)
    WriteRaw("\x1b[H\x1b[2J");
}

void ConsoleStream::HighIntensity() {
  if (is_terminal_)
    WriteRaw("\x1b[1m");
}

void ConsoleStream::NormalIntensity() {
  if (is_terminal_)
    WriteRaw("\x1b[0m");
}

ConsoleStream& Console() {
  static ConsoleStream* stream = [] {
    std::atexit(FlushAtExit);
    return new ConsoleStream(STDOUT_FILENO);
  }();
  return *stream;
}

ConsoleStream& ErrorConsole() {
  static ConsoleStream* stream = new ConsoleStream(STDERR_FILENO, &Console());
  return *stream;
}

ConsoleStream& Screen() {
  static ConsoleStream* stream = [] {
    int fd = OpenTerminal();
    if (fd < 0)
      return &Console();
    return new ConsoleStream(fd);
  }();
  return *stream;
}

void FlushConsoles() {
  Console().Flush();
  // Without a terminal this is standard output again, and its buffer is already empty.
  Screen().Flush();
}

bool OutputIsTerminal() {
  return Console().IsTerminal();
}

void Pause(int milliseconds) {
  PauseWatching(Console(), milliseconds);
}

void PauseWatching(ConsoleStream& shown_on, int milliseconds) {
  FlushConsoles();
  if (!shown_on.IsTerminal())
    return;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
