/*
 * Plays the part of user and display: keys come from two queues, the typed-ahead one first, and
 * each key read or pause stores its own copy of the model, so later drawing can't change a
 * recorded frame.
 */
#include "z3k/screen/test_backend.h"

namespace z3k::screen {

void TestBackend::Type(std::string_view script) {
  Type(KeyScript(script));
}

void TestBackend::Type(const std::vector<Key>& keys) {
  script_.insert(script_.end(), keys.begin(), keys.end());
}

void TestBackend::TypeAhead(std::string_view script) {
  for (const Key& key : KeyScript(script)) ahead_.push_back(key);
}

Key TestBackend::ReadKey(const ScreenModel& model) {
  // Recorded before the check for a key, so a read that ends in KeysEnded still leaves a frame.
  frames_.push_back({FrameReason::kKeyRead, 0, model});
  std::deque<Key>& source = ahead_.empty() ? script_ : ahead_;
  if (source.empty())
    throw KeysEnded();
  Key key = source.front();
  source.pop_front();
  // The key has already left its queue, so keys_left() no longer counts it inside the hook.
  if (on_key_read_)
    on_key_read_(key);
  return key;
}

void TestBackend::Delay(const ScreenModel& model, int milliseconds) {
  frames_.push_back({FrameReason::kDelay, milliseconds, model});
  total_delay_ms_ += milliseconds;
}

void TestBackend::Suspend(const ScreenModel& model) {
  shown_ = model;
  ++suspends_;
  suspended_ = true;
}

void TestBackend::Resume() {
  ++resumes_;
  suspended_ = false;
}

}  // namespace z3k::screen
