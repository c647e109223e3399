#include "platform/exit_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace platform {
namespace {

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The handler may run at any moment, so the table is plain memory: a slot is filled
// before it is marked in use and marked free before it is reused.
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

void RemoveTemporaries() {
  for (TemporarySlot& slot : g_temporaries) {
    if (slot.in_use)
      ::unlink(slot.path);
  }
}

void HandleEndingSignal(int signal_number) {
  RemoveTemporaries();
  for (size_t i = kUndoSlots; i-- > 0;) {
    if (g_undo[i])
      g_undo[i]();
  }
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == signal_number)
      ::sigaction(signal_number, &g_previous[i], nullptr);
  }
  ::raise(signal_number);
}

void InstallHandlers() {
  if (g_installed)
    return;
  g_installed = true;
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction previous {};
    ::sigaction(kEndingSignals[i], nullptr, &previous);
    g_previous[i] = previous;
    if (previous.sa_handler == SIG_IGN)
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
    slot.in_use = 1;
    return;
  }
}

void ForgetTemporary(const std::filesystem::path& host_path) {
  for (TemporarySlot& slot : g_temporaries) {
    if (slot.in_use && host_path.native() == slot.path)
      slot.in_use = 0;
  }
}

bool OnEndingSignal(void (*undo)()) {
  InstallHandlers();
  for (auto& place : g_undo) {
    if (place == nullptr) {
      place = undo;
      return true;
    }
  }
  return false;
}

}  // namespace platform
