#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

#include "platform/exit_cleanup.h"
#include "platform/run_time_error.h"

extern char** environ;

namespace platform {
namespace {

// What a failed start tells, in DOS's terms. A program looked up by name is not found,
// whether the file or a directory on the way to it is missing.
int DosErrorOfStart(int error, const std::string& program) {
  if (error == ENOMEM || error == EAGAIN)
    return kNotEnoughMemory;
  if (error == ENOEXEC)
    return kBadFormat;
  switch (DosErrorFromErrno(error, program, false)) {
    case kFileNotFound:
    case kPathNotFound:
      return kFileNotFound;
    case kAccessDenied:
      return kAccessDenied;
    default:
      return kGeneralFailure;
  }
}

// While the child runs, Ctrl-C and Ctrl-\ belong to it; this process ignores them.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved_interrupt_);
    ::sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~KeyboardSignalsIgnored() {
    ::sigaction(SIGINT, &saved_interrupt_, nullptr);
    ::sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  struct sigaction saved_interrupt_ {};
  struct sigaction saved_quit_ {};
};

// The child while it runs, for the signal handler.
volatile sig_atomic_t g_child_pid = 0;
bool g_hang_up_registered = false;

// SIGHUP, as when the terminal hangs up: an interactive shell ignores SIGTERM, but ends
// on SIGHUP and passes it on to the programs it runs.
void HangUpChild() {
  pid_t pid = g_child_pid;
  if (pid > 0) {
    ::kill(pid, SIGHUP);
    ::kill(pid, SIGCONT);
  }
}

// The ending signals wait while the child starts, so that none falls between the start
// and the moment its process id is known to the handler.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, s);
    ::sigprocmask(SIG_BLOCK, &ending, &saved_);
  }
  ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// The child gets the signals a shell expects at their defaults and none blocked, whatever
// this process does with them.
class SpawnAttributes {
 public:
  SpawnAttributes() : ready_(posix_spawnattr_init(&attributes_) == 0) {
    if (!ready_)
      return;
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() {
    if (ready_)
      posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  bool ready() const { return ready_; }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ready_;
};

void WaitForChild(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  g_child_pid = 0;
}

}  // namespace

int RunInForeground(const std::string& program) {
  if (!g_hang_up_registered) {
    g_hang_up_registered = true;
    OnEndingSignal(HangUpChild);
  }
  KeyboardSignalsIgnored ignored;
  SpawnAttributes attributes;
  if (!attributes.ready())
    return DosErrorOfStart(ENOMEM, program);

  std::vector<char> name(program.begin(), program.end());
  name.push_back('\0');
  char* argv[] = {name.data(), nullptr};
  pid_t child = 0;
  int result;
  {
    EndingSignalsHeld held;
    result = posix_spawnp(&child, name.data(), nullptr, attributes.get(), argv, environ);
    if (result == 0)
      g_child_pid = child;
  }
  if (result != 0)
    return DosErrorOfStart(result, program);
  WaitForChild(child);
  return 0;
}

}  // namespace platform
