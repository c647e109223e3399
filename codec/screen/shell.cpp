#include "codec/screen/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/exit_cleanup.h"

extern char** environ;

namespace z3k::screen {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool LooksLikeDosPath(const std::string& path) {
  return path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
}

int DosErrorOfSpawn(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return 2;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
    case EAGAIN:
      return 8;
    case ENOEXEC:
      return 11;
    default:
      return 31;
  }
}

// While the shell runs, Ctrl-C and Ctrl-\ belong to it; the menu ignores them, as
// system() does.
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

// The command processor while it runs, for the signal handler: a shell must not outlive
// the menu that a signal ends, holding a terminal that nobody reads any more.
volatile sig_atomic_t g_shell_pid = 0;
bool g_shell_undo_registered = false;

// SIGHUP, as when the terminal hangs up: an interactive shell ignores SIGTERM, but ends
// on SIGHUP and passes it on to the programs it runs.
void EndShell() {
  pid_t pid = g_shell_pid;
  if (pid > 0) {
    ::kill(pid, SIGHUP);
    ::kill(pid, SIGCONT);
  }
}

// The ending signals wait while the shell starts, so that none falls between the start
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

int SpawnAndWait(const std::string& command) {
  if (!g_shell_undo_registered) {
    g_shell_undo_registered = true;
    platform::OnEndingSignal(EndShell);
  }
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0)
    return DosErrorOfSpawn(ENOMEM);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char> program(command.begin(), command.end());
  program.push_back('\0');
  char* argv[] = {program.data(), nullptr};
  pid_t child = 0;
  int result;
  {
    EndingSignalsHeld held;
    result = posix_spawnp(&child, program.data(), nullptr, &attributes, argv, environ);
    if (result == 0)
      g_shell_pid = child;
  }
  posix_spawnattr_destroy(&attributes);
  if (result != 0)
    return DosErrorOfSpawn(result);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  g_shell_pid = 0;
  return 0;
}

}  // namespace

std::string ShellCommand() {
  std::string command = Variable("COMSPEC");
  if (command.empty())
    command = Variable("SHELL");
  if (command.empty())
    return "/bin/sh";
  if (LooksLikeDosPath(command)) {
    if (auto host = platform::HostPath(command))
      return host->string();
  }
  return command;
}

int RunShell(Screen& screen) {
  std::string command = ShellCommand();
  platform::FlushConsoles();
  std::fflush(nullptr);
  screen.Suspend();
  int error = 0;
  {
    KeyboardSignalsIgnored ignored;
    error = SpawnAndWait(command);
  }
  screen.Resume();
  return error;
}

}  // namespace z3k::screen
