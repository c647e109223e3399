#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit_cleanup.h"
#include "platform/run_time_error.h"
#include "platform/station_lock.h"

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
  explicit SpawnAttributes(short extra_flags = 0)
      : ready_(posix_spawnattr_init(&attributes_) == 0) {
    if (!ready_)
      return;
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(
        &attributes_,
        static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extra_flags));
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

int WaitForChild(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  g_child_pid = 0;
  return status;
}

void HangUpChildOnEndingSignal() {
  if (!g_hang_up_registered) {
    g_hang_up_registered = true;
    OnEndingSignal(HangUpChild);
  }
}

// A descriptor closed when it goes out of scope.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() { Close(); }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  void Close() {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The file actions of a captured run: its input, its output to the pipe and its directory.
class CapturedActions {
 public:
  CapturedActions() : ready_(posix_spawn_file_actions_init(&actions_) == 0) {}
  ~CapturedActions() {
    if (ready_)
      posix_spawn_file_actions_destroy(&actions_);
  }
  CapturedActions(const CapturedActions&) = delete;
  CapturedActions& operator=(const CapturedActions&) = delete;

  bool Add(int input_fd, int output_fd, const std::filesystem::path& directory,
           const std::vector<int>& handed_fds) {
    if (!ready_)
      return false;
    bool ok = true;
    // A descriptor duplicated onto itself stays open in the program.
    for (int fd : handed_fds) ok = ok && posix_spawn_file_actions_adddup2(&actions_, fd, fd) == 0;
    if (input_fd >= 0) {
      ok = ok && posix_spawn_file_actions_adddup2(&actions_, input_fd, 0) == 0;
    } else {
      ok = ok && posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0;
    }
    ok = ok && posix_spawn_file_actions_adddup2(&actions_, output_fd, 1) == 0;
    ok = ok && posix_spawn_file_actions_adddup2(&actions_, output_fd, 2) == 0;
    if (!directory.empty())
      ok = ok && posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str()) == 0;
    return ok;
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ready_;
};

// The locks this process holds, as descriptors a started program may be handed (never its
// standard streams).
std::vector<int> HandedLockFds() {
  std::vector<int> fds;
  for (int fd : HeldLockDescriptors()) {
    if (fd > 2)
      fds.push_back(fd);
  }
  return fds;
}

// This process's environment for a started program, with the handed locks named in it.
std::vector<std::string> EnvironmentHanding(const std::vector<int>& fds) {
  const std::string variable = std::string(kHandedLocksVariable) + "=";
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string_view(*entry).substr(0, variable.size()) != variable)
      entries.emplace_back(*entry);
  }
  if (!fds.empty()) {
    std::string list;
    for (int fd : fds) list += (list.empty() ? "" : ",") + std::to_string(fd);
    entries.push_back(variable + list);
  }
  return entries;
}

// Hands the input to a pipe before the program starts; the pipe holds it whole, as the
// input is kept below the pipe's atomic size.
bool FillInputPipe(const std::string& input, OwnedFd& read_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return false;
  read_end.Reset(fds[0]);
  OwnedFd write_end(fds[1]);
  return ::write(write_end.get(), input.data(), input.size()) == static_cast<ssize_t>(input.size());
}

void ReadUntilEnd(int fd, const std::function<void(std::string_view bytes)>& output) {
  char buffer[1 << 14];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    output(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

int ExitCodeOf(int status) {
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

int RunInForeground(const std::string& program) {
  HangUpChildOnEndingSignal();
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

CapturedEnd RunCaptured(const CapturedRun& run,
                        const std::function<void(std::string_view bytes)>& output) {
  HangUpChildOnEndingSignal();
  const std::string program = run.program.string();
  if (!run.directory.empty() && ::access(run.directory.c_str(), X_OK) != 0)
    return {-1, errno == EACCES ? kAccessDenied : kPathNotFound};
  OwnedFd input;
  if (run.input.size() > kCapturedInputMax ||
      (!run.input.empty() && !FillInputPipe(run.input, input)))
    return {-1, kGeneralFailure};
  int out_fds[2];
  if (::pipe2(out_fds, O_CLOEXEC) != 0)
    return {-1, DosErrorOfStart(errno, program)};
  OwnedFd out_read(out_fds[0]);
  OwnedFd out_write(out_fds[1]);

  SpawnAttributes attributes(POSIX_SPAWN_SETSID);
  CapturedActions actions;
  const std::vector<int> handed_fds = HandedLockFds();
  if (!attributes.ready() || !actions.Add(input.get(), out_write.get(), run.directory, handed_fds))
    return {-1, kNotEnoughMemory};
  std::vector<std::string> handed_environment = EnvironmentHanding(handed_fds);
  std::vector<char*> envp;
  for (std::string& entry : handed_environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{program};
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  int result;
  {
    EndingSignalsHeld held;
    result = posix_spawn(&child, program.c_str(), actions.get(), attributes.get(), argv.data(),
                         envp.data());
    if (result == 0)
      g_child_pid = child;
  }
  out_write.Close();
  input.Close();
  if (result != 0)
    return {-1, DosErrorOfStart(result, program)};
  ReadUntilEnd(out_read.get(), output);
  return {ExitCodeOf(WaitForChild(child)), 0};
}

std::filesystem::path OwnProgramDirectory() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return {};
  return self.parent_path();
}

}  // namespace platform
