// What shows the screen model and supplies keys: the terminal (ncurses) or a test
// script. The drawing code never talks to a backend other than through this.
#pragma once

#include "z3k/screen/keys.h"
#include "z3k/screen/screen_model.h"

namespace z3k::screen {

class Backend {
 public:
  virtual ~Backend() = default;

  // Brings the display up to date with the model: the rows the model marks dirty, the
  // cursor position and shape. The caller clears the dirty marks afterwards.
  virtual void Show(const ScreenModel& model) = 0;

  // Waits for one key. Throws KeysEnded when no key can come any more.
  virtual Key ReadKey(const ScreenModel& model) = 0;
  // True when a key has been typed and not yet read.
  virtual bool KeyWaiting() = 0;
  // Drops the keys typed ahead of the question that is about to be asked.
  virtual void DiscardTypeAhead() = 0;

  // A fixed pause for a person reading the screen.
  virtual void Delay(const ScreenModel& model, int milliseconds) = 0;
  virtual void Beep() = 0;

  // Hands the terminal to a child program (a shell) and takes it back. While it is
  // handed over, the terminal is in the mode it had before the menu started.
  virtual void Suspend(const ScreenModel& model) = 0;
  virtual void Resume() = 0;
};

}  // namespace z3k::screen
