/*
 * Builds the file trees that fault tests run programs on, and observes what the runs leave behind.
 * A station is made by writing files and running tools, and a tool that fails throws, so a test
 * does not go on with half a station. Trees are read into maps before and after a run and
 * compared, with temporaries filtered out where a test allows them. Programs that must overlap are
 * forked first and held on a pipe, then released together, and their output is read back from
 * files.
 */
#include "faults/fault_kit.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace faults {
namespace {

constexpr unsigned kNobody = 65534;

testkit::RunResult RunTool(const std::string& program, const std::vector<std::string>& args,
                           const fs::path& cwd = {}) {
  // Fixtures are no business of a wrapper such as valgrind.
  testkit::RunResult result = testkit::Run(
      testkit::RunSpec{.program = program, .args = args, .cwd = cwd, .wrapped = false});
  if (result.exit_code != 0) {
    throw std::runtime_error(program + " failed in the fixture: " + result.out + result.err);
  }
  return result;
}

void SetAge(const fs::path& file, int days) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
}

}  // namespace

Tree ReadTree(const fs::path& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    // is_regular_file looks through links, so the second test keeps links to files out.
    // Directories are not recorded, so an empty one that appears or goes is no difference between
    // trees.
    if (it->is_regular_file() && !it->is_symlink()) {
      tree[fs::relative(it->path(), root).string()] = testkit::ReadFile(it->path());
    }
  }
  return tree;
}

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path target = to / fs::relative(it->path(), from);
    // Links come first because is_directory looks through them: a link to a directory would become
    // a real, empty one. The iterator gives a directory before its contents, so each target's
    // parent exists already.
    if (it->is_symlink()) {
      fs::copy_symlink(it->path(), target);
    } else if (it->is_directory()) {
      fs::create_directories(target);
    } else {
      fs::copy_file(it->path(), target);
      // The dates of the copies count too: q7ftool ages messages by them.
      fs::last_write_time(target, fs::last_write_time(it->path()));
    }
  }
}

// The second loop adds only paths missing from a, so a changed path is listed once: {x:1, y:2}
// against {y:3, z:4} gives x, y, z.
std::vector<std::string> Differences(const Tree& a, const Tree& b) {
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : a) {
    auto other = b.find(path);
    if (other == b.end() || other->second != bytes)
      paths.push_back(path);
  }
  for (const auto& [path, bytes] : b) {
    if (!a.contains(path))
      paths.push_back(path);
  }
  return paths;
}

bool IsReplacementTemporary(const std::string& file_name) {
  if (file_name.size() < 8 || file_name[0] != '.' || !file_name.ends_with(".tmp"))
    return false;
  std::string stem = file_name.substr(0, file_name.size() - 4);
  // For ".kqtr.rpt.123.tmp" the stem is ".kqtr.rpt.123" and the last dot stands before 123, so
  // dots within the name do no harm. A last dot at 0, as in ".123.tmp", means that no name
  // precedes the number.
  size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == stem.size())
    return false;
  return stem.find_first_not_of("0123456789", dot + 1) == std::string::npos;
}

std::vector<std::string> DeadTemporaries(const fs::path& root) {
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string name = it->path().filename().string();
    if (!IsReplacementTemporary(name))
      continue;
    std::string stem = name.substr(0, name.size() - 4);
    std::string digits = stem.substr(stem.rfind('.') + 1);
    pid_t pid = 0;
    bool is_pid =
        std::from_chars(digits.data(), digits.data() + digits.size(), pid).ec == std::errc();
    // Signal 0 only asks whether the process exists. An error other than ESRCH, such as EPERM,
    // means that it does, under another user. Digits too large for a pid_t cannot name a process
    // and count as dead.
    if (!is_pid || (::kill(pid, 0) != 0 && errno == ESRCH)) {
      found.push_back(fs::relative(it->path(), root).string());
    }
  }
  return found;
}

Tree WithoutTemporaries(Tree tree, const std::vector<std::string>& fixed_names) {
  std::erase_if(tree, [&](const auto& entry) {
    std::string name = fs::path(entry.first).filename().string();
    // Temporaries and the filler are matched by file name in any directory, a fixed name by the
    // whole relative path: "a.txt" does not remove "out/a.txt".
    if (IsReplacementTemporary(name) || name == SmallDisk::kFillerName)
      return true;
    for (const std::string& fixed : fixed_names) {
      if (entry.first == fixed)
        return true;
    }
    return false;
  });
  return tree;
}

// ----------------------------------------------------------------------------------------

std::string SampleLog(int seed, const std::string& start, int days) {
  return RunTool("samplelog", {"--seed", std::to_string(seed), "--start", start, "--days",
                               std::to_string(days), "-"})
      .out;
}

void LogStation(const fs::path& dir, bool with_histories) {
  // Six days from 1991-06-01 end on 06-06, so the part appended below from 06-07 follows without
  // gap or overlap. The tools run between the two writes and see only the first part.
  testkit::WriteFile(dir / "msys.log", SampleLog(5, "1991-06-01", 6));
  if (with_histories) {
    RunTool("kqtr", {"kqtr.rpt"}, dir);
    RunTool("conhist", {"conhist.rpt"}, dir);
  }
  testkit::WriteFile(dir / "msys.log",
                     testkit::ReadFile(dir / "msys.log") + SampleLog(6, "1991-06-07", 3));
}

void SectionStation(const fs::path& root, const std::vector<SectionMessage>& messages) {
  fs::create_directories(root / "msys" / "pas");
  for (const SectionMessage& message : messages) {
    fs::path dir = root / "msys" / "files" / message.section;
    // Messages can share a section, so its two lists are written with the first of them only.
    if (!fs::exists(dir / (message.section + ".lst"))) {
      testkit::WriteFile(dir / (message.section + ".lst"),
                         testkit::DosText({"DIRECTORY FOR MAIL FILES PLACED IN THIS SECTION", "",
                                           "", "a line of the run before"}));
      std::vector<std::string> deletions = {"LIST OF MESSAGES DELETED BY Q7FTOOL:", ""};
      // Thirty lines of 41 characters make 1230 bytes even before line ends, which passes 1 KiB.
      for (int i = 0; i < 30; ++i) {
        deletions.push_back(std::to_string(700 + i) + " B$ 100 ALL    ABCDE  XYZ    0101 Gone");
      }
      testkit::WriteFile(dir / (message.section + ".del"), testkit::DosText(deletions));
    }
    testkit::WriteFile(dir / message.name,
                       testkit::DosText({message.first_line, "", "The text of the message."}));
    // Must follow the write, which sets the file's time to now.
    SetAge(dir / message.name, message.age_days);
  }
}

void BackupStation(const fs::path& root) {
  const fs::path backups = root / "msys" / "mail.bak";
  auto message = [&](const std::string& dir, const std::string& name, const std::string& type,
                     const std::string& title) {
    testkit::WriteFile(
        backups / dir / name,
        testkit::DosText({"1001 QK6LMN > ALL",
                          "1001 " + type + " 930 ALL    QK6LMN QK3MB  1219 " + title,
                          "BID: 01001_QK6LMN", "R:261220/0353z @:QK3MB.#QK.QKS.EU #:957",
                          "The text of the message.", "73"}));
  };
  // Three of the five are of type B$, two in MSG1 and one in MSG2, so a run must visit both
  // directories to find them all.
  message("MSG1", "msg1001.dat", "B$", "FOR SALE: 2m handheld");
  message("MSG1", "msg1002.dat", "P ", "Private for the sysop");
  message("MSG1", "msg1003.dat", "B$", "DX news bulletin");
  message("MSG2", "msg1004.dat", "B$", "Keplerian elements");
  message("MSG2", "msg1005.dat", "P ", "Another private one");
  fs::create_directories(root / "out");
  // The control file's last line is read but never used.
  testkit::WriteFile(root / "q7files.dat", testkit::DosText({"TYPE=B$ PATH=c:\\out\\", ""}));
}

// ----------------------------------------------------------------------------------------

bool SmallDisk::Available() {
  // Kept in a static so that the move to a new mount namespace happens once. Children forked
  // afterwards inherit it and so see the disk. MS_PRIVATE is needed because the new namespace can
  // start with shared mounts, which would pass new mounts back to the old one.
  static const bool available = [] {
    if (::unshare(CLONE_NEWNS) != 0)
      return false;
    // Mounts made from here on stay in this process's namespace.
    return ::mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return available;
}

SmallDisk::SmallDisk(const fs::path& dir, size_t bytes) : dir_(dir) {
  if (!Available())
    throw std::runtime_error("no mount namespace");
  fs::create_directories(dir_);
  std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    throw std::runtime_error("mount tmpfs on " + dir_.string() + " failed");
  }
}

SmallDisk::~SmallDisk() {
  ::umount2(dir_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill(size_t room) {
  fs::path filler = dir_ / kFillerName;
  int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot create the filler");
  std::string block(1 << 16, '\0');
  off_t size = 0;
  // A write near the end can be short, so the loop goes on until one writes nothing. With 1 MiB
  // written and a room of 8192, the file is then cut to 1040384 bytes; a room beyond its size cuts
  // it to nothing.
  while (true) {
    ssize_t n = ::write(fd, block.data(), block.size());
    if (n <= 0)
      break;
    size += n;
  }
  // tmpfs gives the pages of a truncated file back at once.
  off_t keep = room >= static_cast<size_t>(size) ? 0 : size - static_cast<off_t>(room);
  if (::ftruncate(fd, keep) != 0)
    throw std::runtime_error("cannot truncate the filler");
  ::close(fd);
}

std::optional<unsigned> UnprivilegedUser() {
  if (::geteuid() == 0)
    return kNobody;
  return std::nullopt;
}

bool UnprivilegedRunsWork() {
  static const bool works = [] {
    testkit::RunResult result = testkit::Run(
        testkit::RunSpec{.program = "hourlvl", .run_as = UnprivilegedUser(), .wrapped = false});
    // Codes 0 to 23 count as the program having run; 126 and 127, the usual codes for one that
    // could not be started, and negative ones do not.
    return result.exit_code >= 0 && result.exit_code < 24;
  }();
  return works;
}

void OpenToAll(const fs::path& dir) {
  fs::permissions(dir, fs::perms::all);
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    // fs::permissions follows links, so without this a link out of the tree would change the mode
    // of its target.
    if (it->is_symlink())
      continue;
    // Directories need the execute bit to be entered. The old mode is replaced, so a test must
    // take permissions away after this call, not before.
    fs::permissions(it->path(), it->is_directory()
                                    ? fs::perms::all
                                    : fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::group_write |
                                          fs::perms::others_read | fs::perms::others_write);
  }
}

std::string StracePath() {
  static const std::string path = [] {
    // Tracing may be forbidden even where strace is installed, so it is tried on a trivial
    // program. The exit code covers both steps.
    testkit::RunResult result = testkit::Run(
        testkit::RunSpec{.program = "/bin/sh",
                         .args = {"-c", "command -v strace && strace -f -qq -o /dev/null true"},
                         .wrapped = false});
    std::string found = result.out.substr(0, result.out.find('\n'));
    return result.exit_code == 0 ? found : std::string();
  }();
  return path;
}

// ----------------------------------------------------------------------------------------

StartGate::StartGate() {
  // Close-on-exec keeps the pipe out of the started programs. A child still held has its own copy
  // of the write end, so closing the parent's does not release it: that takes a byte or a kill.
  if (::pipe2(fds_, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
}

StartGate::~StartGate() {
  for (int fd : fds_) {
    if (fd >= 0)
      ::close(fd);
  }
}

void StartGate::Open(int count) {
  // Each held child reads one byte, so count must match their number: 3 writes "ggg". The bytes
  // wait in the pipe for a child that reaches its read late.
  const std::string bytes(static_cast<size_t>(count), 'g');
  if (::write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("gate");
}

namespace {

std::string TemporaryFile(const std::string& contents = {}) {
  std::string pattern = (fs::temp_directory_path() / "qvxbg.XXXXXX").string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    throw std::runtime_error("mkostemp");
  ::close(fd);
  testkit::WriteFile(pattern, contents);
  return pattern;
}

}  // namespace

Background::Background(const testkit::RunSpec& run_spec, const StartGate* gate)
    : out_path_(TemporaryFile()),
      err_path_(TemporaryFile()),
      in_path_(TemporaryFile(run_spec.input.value_or(""))) {
  // Everything the child needs is made before the fork: it only opens, moves descriptors
  // and executes.
  std::vector<std::string> argv = {run_spec.program.find('/') == std::string::npos
                                       ? testkit::ProgramPath(run_spec.program).string()
                                       : run_spec.program};
  argv.insert(argv.end(), run_spec.args.begin(), run_spec.args.end());
  std::map<std::string, std::string> env_map;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    size_t eq = entry.find('=');
    if (eq != std::string::npos)
      env_map[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // Removal comes first, so a name in both unset_env and env ends up set.
  for (const std::string& name : run_spec.unset_env) env_map.erase(name);
  for (const auto& [name, value] : run_spec.env) env_map[name] = value;
  std::vector<std::string> env;
  for (const auto& [name, value] : env_map) env.push_back(name + "=" + value);
  std::vector<char*> c_argv, c_env;
  for (std::string& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);
  for (std::string& e : env) c_env.push_back(e.data());
  c_env.push_back(nullptr);
  const std::string cwd = run_spec.cwd.string();
  const int gate_fd = gate ? gate->read_fd() : -1;
  const std::optional<unsigned> run_as = run_spec.run_as;

  pid_ = ::fork();
  if (pid_ < 0)
    throw std::runtime_error("fork");
  // setsid makes the child's pid the number of its process group too, which lets Wait and the
  // destructor reach its descendants through -pid_.
  if (pid_ == 0) {
    ::setsid();
    // Opened before the change of user, since mkostemp gives access to the files' owner alone.
    int in = ::open(in_path_.c_str(), O_RDONLY);
    int out = ::open(out_path_.c_str(), O_WRONLY);
    int err = ::open(err_path_.c_str(), O_WRONLY);
    if (in < 0 || out < 0 || err < 0)
      ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
      ::_exit(126);
    if (run_as) {
      const auto id = static_cast<uid_t>(*run_as);
      // The groups go first, because after setuid the process no longer has the right to change
      // them.
      if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(id)) != 0 ||
          ::setuid(id) != 0)
        ::_exit(126);
    }
    char go;
    // Read last, so that a released child has only execve left to do and the programs start close
    // together.
    if (gate_fd >= 0 && ::read(gate_fd, &go, 1) != 1)
      ::_exit(126);
    ::execve(c_argv[0], c_argv.data(), c_env.data());
    ::_exit(127);
  }
}

Background::~Background() {
  // A reaped pid may already belong to another process, so it is not signalled. The second kill
  // reaches a child that has not yet run setsid and so has no group of its own.
  if (!reaped_ && pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  for (const std::string& path : {out_path_, err_path_, in_path_}) ::unlink(path.c_str());
}

testkit::RunResult Background::Wait(std::chrono::seconds timeout) {
  testkit::RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_)
      break;
    if (done < 0 && errno != EINTR)
      break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      reaped_ = true;
      result.exit_code = -2;
      result.out = testkit::ReadFile(out_path_);
      result.err = testkit::ReadFile(err_path_);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  reaped_ = true;
  // A child ended by SIGKILL, signal 9, gives 137, as in a shell.
  if (WIFEXITED(status))
    result.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.exit_code = 128 + WTERMSIG(status);
  result.out = testkit::ReadFile(out_path_);
  result.err = testkit::ReadFile(err_path_);
  return result;
}

std::vector<testkit::RunResult> RunTogether(const std::vector<testkit::RunSpec>& run_specs) {
  // Declared before the runs, so it outlives them: if a start fails, the runs made so far go
  // first, which kills the children still held.
  StartGate gate;
  std::vector<std::unique_ptr<Background>> runs;
  for (const testkit::RunSpec& run_spec : run_specs)
    runs.push_back(std::make_unique<Background>(run_spec, &gate));
  gate.Open(static_cast<int>(runs.size()));
  std::vector<testkit::RunResult> results;
  // Waiting in the order of the specs makes results match them by index. Each timeout counts from
  // that run's turn here, not from the release.
  for (auto& run : runs) results.push_back(run->Wait());
  return results;
}

}  // namespace faults
