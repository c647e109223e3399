// A backend for tests: keys come from a script, pauses take no time, and the screen is
// kept as a model that tests read cell by cell. Every key read and every pause records a
// frame, so a test can see what the screen showed while the program waited.
#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "z3k/screen/backend.h"

namespace z3k::screen {

class TestBackend : public Backend {
 public:
  enum class FrameReason { kKeyRead, kDelay };

  struct Frame {
    FrameReason reason;
    int delay_ms;  // for a pause
    ScreenModel model;
  };

  // Keys typed when the program asks for them, in KeyScript notation ("E{Esc}Qy").
  void Type(std::string_view script);
  void Type(const std::vector<Key>& keys);
  // Keys that were already typed before the next question: DiscardTypeAhead drops these
  // and only these.
  void TypeAhead(std::string_view script);
  // Called with the key about to be handed out, before the program sees it: a test can
  // change the world between two keys (remove a file the list shows).
  void OnKeyRead(std::function<void(const Key&)> hook) { on_key_read_ = std::move(hook); }

  // The last model shown.
  const ScreenModel& shown() const { return shown_; }
  const std::vector<Frame>& frames() const { return frames_; }
  // The length of all pauses together, in milliseconds.
  int total_delay_ms() const { return total_delay_ms_; }
  int keys_left() const { return static_cast<int>(ahead_.size() + script_.size()); }
  int beeps() const { return beeps_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  bool suspended() const { return suspended_; }

  void Show(const ScreenModel& model) override { shown_ = model; }
  // Throws KeysEnded when the script is used up.
  Key ReadKey(const ScreenModel& model) override;
  bool KeyWaiting() override { return keys_left() > 0; }
  void DiscardTypeAhead() override { ahead_.clear(); }
  void Delay(const ScreenModel& model, int milliseconds) override;
  void Beep() override { ++beeps_; }
  void Suspend(const ScreenModel& model) override;
  void Resume() override;

 private:
  std::deque<Key> ahead_;
  std::deque<Key> script_;
  std::function<void(const Key&)> on_key_read_;
  ScreenModel shown_;
  std::vector<Frame> frames_;
  int total_delay_ms_ = 0;
  int beeps_ = 0;
  int suspends_ = 0;
  int resumes_ = 0;
  bool suspended_ = false;
};

}  // namespace z3k::screen
