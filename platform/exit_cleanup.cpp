#include "platform/exit_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The handler may run at any moment, so the table is plain memory: a slot is filled
// before it is marked in use and marked free before it is reused. The signal fences keep
// the compiler from moving the filling of a slot past its marking, which a volatile flag
// alone does not forbid for the plain bytes of the path.
constexpr size_t kTemporarySlots = 32;
constexpr size_t kPathRoom = 4096;
struct TemporarySlot {
  volatile sig_atomic_t in_use = 0;
  char path[kPathRoom] = {};
};
TemporarySlot g_temporaries[kTemporarySlots];

constexpr size_t kUndoSlots = 8;
void (*volatile g_undo[kUndoSlots])() = {};
struct sigaction g_previous[kEndingSignals.size()];
bool g_installed = false;
// The process that registered the temporaries. A child between fork and exec inherits the
// handler and the table; a signal there must not remove the files its parent is writing.
volatile pid_t g_owner = 0;

// The restores that a crash runs. A crash is no end that the run chose: its temporaries
// stay for the next run's clean-up, as after SIGKILL.
void (*volatile g_restore[kUndoSlots])() = {};
struct sigaction g_previous_crash[kCrashSignals.size()];
bool g_crash_installed = false;

bool Ignored(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

bool TakePlace(void (*volatile (&places)[kUndoSlots])(), void (*function)()) {
  for (auto& place : places) {
    if (place == nullptr) {
      place = function;
      return true;
    }
  }
  return false;
}

void RemoveTemporaries() {
  for (TemporarySlot& slot : g_temporaries) {
    if (slot.in_use)
      ::unlink(slot.path);
  }
}

void HandleEndingSignal(int signal_number) {
  // A handler handed on to may return and let the program go on: it finds errno as it was.
  const int saved_errno = errno;
  if (::getpid() == g_owner) {
    RemoveTemporaries();
    for (size_t i = kUndoSlots; i-- > 0;) {
      if (g_undo[i])
        g_undo[i]();
    }
  }
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == signal_number)
      ::sigaction(signal_number, &g_previous[i], nullptr);
  }
  ::raise(signal_number);
  errno = saved_errno;
}

// The crash handler puts back what the program changed, then the handler that was there
// before, and raises the signal again: it reaches that handler, or ends the program, as
// soon as this one returns.
void HandleCrashSignal(int signal_number) {
  const int saved_errno = errno;
  for (size_t i = kUndoSlots; i-- > 0;) {
    if (g_restore[i])
      g_restore[i]();
  }
  for (size_t i = 0; i < kCrashSignals.size(); ++i) {
    if (kCrashSignals[i] == signal_number)
      ::sigaction(signal_number, &g_previous_crash[i], nullptr);
  }
  ::raise(signal_number);
  errno = saved_errno;
}

void InstallCrashHandlers() {
  if (g_crash_installed)
    return;
  g_crash_installed = true;
  for (size_t i = 0; i < kCrashSignals.size(); ++i) {
    ::sigaction(kCrashSignals[i], nullptr, &g_previous_crash[i]);
    if (Ignored(g_previous_crash[i]))
      continue;
    struct sigaction action {};
    action.sa_handler = HandleCrashSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    ::sigaction(kCrashSignals[i], &action, nullptr);
  }
}

void InstallHandlers() {
  if (g_installed)
    return;
  g_installed = true;
  g_owner = ::getpid();
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction previous {};
    ::sigaction(kEndingSignals[i], nullptr, &previous);
    g_previous[i] = previous;
    if (Ignored(previous))
      continue;
    struct sigaction action {};
    action.sa_handler = HandleEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    ::sigaction(kEndingSignals[i], &action, nullptr);
  }
}

}  // namespace

void RegisterTemporary(const std::filesystem::path& host_path) {
  const std::string& text = host_path.native();
  if (text.size() >= kPathRoom)
    return;
  InstallHandlers();
  for (TemporarySlot& slot : g_temporaries) {
    if (slot.in_use)
      continue;
    std::memcpy(slot.path, text.c_str(), text.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.in_use = 1;
    return;
  }
}

void ForgetTemporary(const std::filesystem::path& host_path) {
  for (TemporarySlot& slot : g_temporaries) {
    if (slot.in_use && host_path.native() == slot.path) {
      slot.in_use = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
    }
  }
}

bool OnEndingSignal(void (*undo)()) {
  InstallHandlers();
  return TakePlace(g_undo, undo);
}

bool RestoreOnExitAndSignals(void (*restore)()) {
  InstallCrashHandlers();
  if (!TakePlace(g_restore, restore))
    return false;
  std::atexit(restore);
  return OnEndingSignal(restore);
}

}  // namespace platform
