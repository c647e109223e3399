/*
 * Picks a command processor from the environment and runs it between the screen's Suspend and
 * Resume.
 */
#include "z3k/screen/shell.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/process.h"

namespace z3k::screen {
namespace {

// Unset and empty variables look alike, so either one moves ShellCommand to its next choice.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool LooksLikeDosPath(const std::string& path) {
  return path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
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
  // Buffered output must go out before the handover, or it could land among the child's.
  platform::FlushConsoles();
  std::fflush(nullptr);
  screen.Suspend();
  int error = platform::RunInForeground(command);
  screen.Resume();
  return error;
}

}  // namespace z3k::screen
