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

int SpawnAndWait(const std::string& command) {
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
  int result = posix_spawnp(&child, program.data(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (result != 0)
    return DosErrorOfSpawn(result);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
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
