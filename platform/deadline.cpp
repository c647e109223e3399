#include "platform/deadline.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/full_io.h"

namespace platform {
namespace {

// The handler may only use what is async-signal-safe, so the line is kept ready in a
// fixed buffer.
char last_words_buffer[1024];
size_t last_words_size = 0;
volatile sig_atomic_t end_code = 0;

void OnTimeUp(int) {
  WriteFromSignal(STDOUT_FILENO, last_words_buffer, last_words_size);
  ::_exit(end_code);
}

}  // namespace

void EndRunAfter(unsigned seconds, std::string_view last_words, int exit_code) {
  ::alarm(0);
  const size_t size = std::min(last_words.size(), sizeof last_words_buffer - 1);
  std::memcpy(last_words_buffer, last_words.data(), size);
  last_words_buffer[size] = '\n';
  last_words_size = size + 1;
  end_code = exit_code;
  if (seconds == 0)
    return;
  struct sigaction action {};
  action.sa_handler = OnTimeUp;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(seconds);
}

void CancelEndRun() {
  ::alarm(0);
}

}  // namespace platform
