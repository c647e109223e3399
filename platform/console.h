// Console output: plain lines on standard output, and the "straight to the screen"
// output of the programs that write past any redirection.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A buffered text stream on a file descriptor. Texts are DOS texts, written in the form
// that platform::ConsoleForm gives them (code-page-437 bytes as their characters, and
// the graphics in ASCII when the locale is not UTF-8).
class ConsoleStream {
 public:
  // `ahead`, when given, is flushed before every write, so that two streams that lead to
  // one file (2>&1) keep their lines in the order they were written.
  explicit ConsoleStream(int fd, ConsoleStream* ahead = nullptr);
  ~ConsoleStream();
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

  void Write(std::string_view text);
  void Line(std::string_view text = {});
  // Bytes that are the content of a file (a page, a table for another program) rather
  // than text for a reader: written as they are, whatever the locale.
  void WriteBytes(std::string_view bytes);
  // Writes out what is buffered; false when the write failed (a full disk, a closed pipe).
  bool Flush();
  bool IsTerminal() const { return is_terminal_; }

  // Screen control, sent only when the stream is a terminal.
  void ClearScreen();
  void HighIntensity();
  void NormalIntensity();

 private:
  void WriteRaw(std::string_view bytes);
  // Writes the bytes through short writes and EINTR; false when the write failed.
  bool WriteAll(std::string_view bytes);

  int fd_;
  ConsoleStream* ahead_;
  bool is_terminal_;
  bool failed_ = false;
  std::string buffer_;
};

// Standard output.
ConsoleStream& Console();

// Standard error: failure reports, written at once, after what standard output holds.
ConsoleStream& ErrorConsole();

// The terminal itself (/dev/tty) when the process has one, otherwise standard output.
ConsoleStream& Screen();

// Flushes both streams; called before every keyboard read and at exit.
void FlushConsoles();

// True when standard output is a terminal.
bool OutputIsTerminal();

// A fixed pause for a person reading the screen; skipped when no one is watching
// (standard output is not a terminal).
void Pause(int milliseconds);
// The same pause for a person reading what went to `shown_on`: skipped when that stream
// is no terminal.
void PauseWatching(ConsoleStream& shown_on, int milliseconds);

}  // namespace platform
