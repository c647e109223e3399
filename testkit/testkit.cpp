#include "testkit/testkit.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testkit {

ScratchDir::ScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvxtest.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data()))
    throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Tests may leave directories without write permission behind.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path())
    fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> DosLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      if (!current.empty() && current.back() == '\r')
        current.pop_back();
      lines.push_back(current);
      current.clear();
    } else {
      current.push_back(text[i]);
    }
  }
  if (!current.empty())
    lines.push_back(current);
  return lines;
}

std::string DosText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> Plus(std::vector<std::string> lines,
                              const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

fs::path ProgramPath(const std::string& name) {
  return fs::path(QVX_BIN_DIR) / name;
}

fs::path SourcePath(const std::string& relative) {
  return fs::path(QVX_SOURCE_DIR) / relative;
}

std::vector<std::string> RunResult::OutLines() const {
  return DosLines(out);
}

std::vector<std::string> RunResult::ErrLines() const {
  return DosLines(err);
}

std::vector<std::string> RunResult::OutLinesAfter(size_t count) const {
  std::vector<std::string> lines = OutLines();
  EXPECT_GE(lines.size(), count) << out;
  if (lines.size() < count)
    return {};
  return {lines.begin() + static_cast<std::ptrdiff_t>(count), lines.end()};
}

bool HaveFakeTime() {
  return std::system("command -v faketime >/dev/null 2>&1") == 0;
}

namespace {

void ReadAvailable(int& fd, std::string& into) {
  char buffer[65536];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ::close(fd);
    fd = -1;
  }
}

// The command line of a run: faketime, the wrapper and the program with its arguments.
std::vector<std::string> CommandLine(const RunSpec& run_spec) {
  std::vector<std::string> argv;
  if (!run_spec.fake_time.empty()) {
    argv = {"faketime", "-f", "@" + run_spec.fake_time};
  }
  std::string program = run_spec.program.find('/') == std::string::npos
                            ? ProgramPath(run_spec.program).string()
                            : run_spec.program;
  if (const char* wrapper = std::getenv("QVX_RUN_WRAPPER");
      run_spec.wrapped && wrapper && *wrapper) {
    std::istringstream words(wrapper);
    for (std::string word; words >> word;) argv.push_back(word);
  }
  argv.push_back(program);
  argv.insert(argv.end(), run_spec.args.begin(), run_spec.args.end());
  return argv;
}

// A started run: its process and this side of its pipes (-1 once closed).
struct Child {
  pid_t pid = -1;
  int in_fd = -1;
  int out_fd = -1;
  int err_fd = -1;
};

// In the child after fork: standard input, output and error, the limits, the user, the
// directory and the environment of the run, then the program.
[[noreturn]] void BecomeTheRun(const RunSpec& run_spec, std::vector<std::string>& argv,
                               const int (&in_pipe)[2], const int (&out_pipe)[2],
                               const int (&err_pipe)[2]) {
  setsid();
  if (run_spec.input) {
    dup2(in_pipe[0], 0);
  } else if (run_spec.stdin_closed) {
    close(0);
  } else {
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
  }
  dup2(out_pipe[1], 1);
  dup2(err_pipe[1], 2);
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
    close(fd);
  }
  if (run_spec.file_size_limit) {
    // Ignored, the signal stays ignored across exec: a write past the limit then fails
    // with EFBIG, as on a full disk, instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {static_cast<rlim_t>(*run_spec.file_size_limit),
                           static_cast<rlim_t>(*run_spec.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(126);
  }
  if (run_spec.run_as) {
    auto id = static_cast<uid_t>(*run_spec.run_as);
    if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(id)) != 0 || setuid(id) != 0) {
      _exit(126);
    }
  }
  if (!run_spec.cwd.empty() && chdir(run_spec.cwd.c_str()) != 0)
    _exit(126);
  for (const auto& name : run_spec.unset_env) unsetenv(name.c_str());
  // A fixed clock must not move the file dates that tests set and read back.
  if (!run_spec.fake_time.empty())
    setenv("NO_FAKE_STAT", "1", 1);
  for (const auto& [name, value] : run_spec.env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> c_argv;
  for (auto& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);
  execvp(c_argv[0], c_argv.data());
  _exit(127);
}

Child Start(const RunSpec& run_spec) {
  std::vector<std::string> argv = CommandLine(run_spec);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe))
    throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork");
  if (pid == 0)
    BecomeTheRun(run_spec, argv, in_pipe, out_pipe, err_pipe);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);
  Child child{pid, in_pipe[1], out_pipe[0], err_pipe[0]};
  if (run_spec.input.value_or("").empty()) {
    close(child.in_fd);
    child.in_fd = -1;
  } else {
    fcntl(child.in_fd, F_SETFL, O_NONBLOCK);
  }
  return child;
}

// The one way a run is killed, at its timeout or at `kill_after`: the child leads a
// session of its own, so that a wrapper and its program die together. A child that has
// not yet made its session is killed alone.
void Kill(pid_t pid) {
  if (kill(-pid, SIGKILL) != 0)
    kill(pid, SIGKILL);
}

void CloseFd(int& fd) {
  if (fd >= 0)
    close(fd);
  fd = -1;
}

// Writes what the pipe takes of the input; closes it when all is written or the run no
// longer reads.
void WriteAvailable(int& fd, const std::string& input, size_t& written) {
  ssize_t n = write(fd, input.data() + written, input.size() - written);
  if (n > 0)
    written += static_cast<size_t>(n);
  if (n < 0 && errno != EAGAIN && errno != EINTR)
    written = input.size();
  if (written == input.size())
    CloseFd(fd);
}

// Feeds the input and collects standard output and error until the run has closed both.
// At `kill_after` the run is killed and what it wrote up to then is still collected; at
// the timeout it is killed and left. True when the timeout ended it.
bool Pump(Child& child, const RunSpec& run_spec, RunResult& result) {
  const std::string input = run_spec.input.value_or("");
  size_t written = 0;
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::seconds(run_spec.timeout_seconds);
  bool kill_sent = false;
  while (child.out_fd >= 0 || child.err_fd >= 0) {
    struct pollfd fds[3];
    int count = 0;
    if (child.out_fd >= 0)
      fds[count++] = {child.out_fd, POLLIN, 0};
    if (child.err_fd >= 0)
      fds[count++] = {child.err_fd, POLLIN, 0};
    if (child.in_fd >= 0)
      fds[count++] = {child.in_fd, POLLOUT, 0};
    std::chrono::nanoseconds wait = std::chrono::milliseconds(200);
    if (run_spec.kill_after && !kill_sent) {
      wait = std::min(wait, started + *run_spec.kill_after - std::chrono::steady_clock::now());
      if (wait <= wait.zero()) {
        Kill(child.pid);
        kill_sent = true;
        continue;
      }
    }
    struct timespec timeout = {static_cast<time_t>(wait.count() / 1000000000),
                               static_cast<long>(wait.count() % 1000000000)};
    int ready = ppoll(fds, static_cast<nfds_t>(count), &timeout, nullptr);
    if (std::chrono::steady_clock::now() > deadline) {
      Kill(child.pid);
      return true;
    }
    if (ready <= 0)
      continue;
    for (int i = 0; i < count; ++i) {
      if (!fds[i].revents)
        continue;
      if (fds[i].fd == child.out_fd) {
        ReadAvailable(child.out_fd, result.out);
      } else if (fds[i].fd == child.err_fd) {
        ReadAvailable(child.err_fd, result.err);
      } else if (fds[i].fd == child.in_fd) {
        WriteAvailable(child.in_fd, input, written);
      }
    }
  }
  return false;
}

// Closes this side of the pipes and waits for the run: its exit code, 128 + the signal
// that ended it, or -2 after a timeout.
int Reap(Child& child, bool timed_out) {
  CloseFd(child.in_fd);
  CloseFd(child.out_fd);
  CloseFd(child.err_fd);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out)
    return -2;
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

RunResult Run(const RunSpec& run_spec) {
  Child child = Start(run_spec);
  RunResult result;
  const bool timed_out = Pump(child, run_spec, result);
  result.exit_code = Reap(child, timed_out);
  return result;
}

}  // namespace testkit
