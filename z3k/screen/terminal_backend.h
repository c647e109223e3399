// The screen on a real terminal, through ncurses. Only one can be open at a time.
//
// The terminal is put back as it was when the backend closes, when the program exits,
// and when it ends on SIGINT (Ctrl-C), SIGTERM, SIGHUP, SIGQUIT or a crash signal. A
// terminal smaller than 80 x 25 shows a message asking for a larger one in place of the
// screen, and keys typed while it shows are dropped (no one can see what they would act
// on); the screen returns as soon as the terminal is large enough. Colours fall back to
// bold, reverse and blink on a terminal without colours, and the graphics of code page
// 437 to ASCII ("#" for shades, "+", "-" and "|" for frames) when the locale is not UTF-8.
#pragma once

#include <memory>
#include <stdexcept>

#include "z3k/screen/backend.h"

namespace z3k::screen {

// Thrown when there is no terminal to show the screen on (no /dev/tty, a terminal type
// that is not known, or a second backend while one is open).
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TerminalBackend : public Backend {
 public:
  // Takes over the process's terminal (/dev/tty).
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Gives the terminal back now (the destructor does it otherwise). The screen's text
  // stays on the terminal as plain lines, as a DOS program's screen stayed after it.
  void Close();

  void Show(const ScreenModel& model) override;
  // Throws KeysEnded when the terminal has gone.
  Key ReadKey(const ScreenModel& model) override;
  bool KeyWaiting() override;
  void DiscardTypeAhead() override;
  void Delay(const ScreenModel& model, int milliseconds) override;
  void Beep() override;
  // While handed over, the terminal shows the screen's text as plain lines (what the
  // menu wrote last, such as the title and the shell notice), and the child's output
  // follows below it.
  void Suspend(const ScreenModel& model) override;
  void Resume() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace z3k::screen
