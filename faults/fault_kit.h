// Helpers for the tests that run the programs into faults: whole trees of files read and
// compared, the temporaries that runs leave, small stations to run on, a file system of
// its own that can be filled, and runs without root's rights.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace faults {

namespace fs = std::filesystem;

// The plain files under a directory by their relative paths ("a/b.txt"), with their bytes.
using Tree = std::map<std::string, std::string>;

Tree ReadTree(const fs::path& root);
// The whole directory, links kept as links.
void CopyTree(const fs::path& from, const fs::path& to);
// The paths of a tree that differ between two trees, or exist in one only.
std::vector<std::string> Differences(const Tree& a, const Tree& b);

// True for the name of a replacement's temporary, ".<name>.<pid>.tmp".
bool IsReplacementTemporary(const std::string& file_name);
// The replacement temporaries under a directory whose runs have ended (a live process of
// that number may still be writing it).
std::vector<std::string> DeadTemporaries(const fs::path& root);
// The tree without the replacement temporaries and the given fixed names.
Tree WithoutTemporaries(Tree tree, const std::vector<std::string>& fixed_names = {});

// ----------------------------------------------------------------------------------------
// Stations

// A sample log of `days` days from `start` (YYYY-MM-DD), made by the suite's samplelog.
std::string SampleLog(int seed, const std::string& start, int days);
// msys.log in `dir`: the days before a first run, then a first run of kqtr and conhist
// (their histories and reports), then the log grown by the days after it.
void LogStation(const fs::path& dir, bool with_histories = true);

// A message file of a section under \msys\files: its first line, then a message text.
struct SectionMessage {
  std::string section;
  std::string name;
  std::string first_line;
  int age_days;  // from now, in whole days back
};
// \msys\files with the sections of `messages`, \msys\pas, and in each section a list and
// a deletion list (of more than 1 KiB) as earlier runs left them.
void SectionStation(const fs::path& root, const std::vector<SectionMessage>& messages);

// \msys\mail.bak with two backup directories of bulletins and private mail, and
// q7files.dat in `root` with a line that copies the bulletins to \out.
void BackupStation(const fs::path& root);

// ----------------------------------------------------------------------------------------
// Faults

// A tmpfs of its own on `dir`, so that a full disk is a real one: a write that finds no
// room fails with ENOSPC. It is mounted in a mount namespace private to the test process
// and goes away with it, whatever happens to the test.
class SmallDisk {
 public:
  // False (and no disk can be made) without the right to mount, e.g. when not root.
  static bool Available();

  SmallDisk(const fs::path& dir, size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Fills the disk with a file of its own (kFillerName) but for `room` bytes (whole pages).
  void Fill(size_t room = 0);

  static constexpr const char* kFillerName = ".filler";

 private:
  fs::path dir_;
};

// The user to run as for a directory without write permission to count: 65534 when the
// tests run as root (whom a mode does not stop), nothing when they run unprivileged.
std::optional<unsigned> UnprivilegedUser();
// True when that user can run the built programs from where they are.
bool UnprivilegedRunsWork();
// Lets every user read and write `dir` and everything below it, so that a run without
// root's rights meets only the permissions that a test takes away.
void OpenToAll(const fs::path& dir);

// The path of strace when it is installed and may trace here, else empty.
std::string StracePath();

// ----------------------------------------------------------------------------------------
// Runs side by side

// Holds programs back until they are let go together.
class StartGate {
 public:
  StartGate();
  ~StartGate();
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;
  int read_fd() const { return fds_[0]; }
  // Lets `count` programs go.
  void Open(int count);

 private:
  int fds_[2] = {-1, -1};
};

// A suite program (or a path) run in the background in a session of its own, without a
// wrapper, with its output going to files; the RunSpec's program, arguments, directory,
// environment, input and user count, its other fields do not. A run still going when the
// object goes is killed.
class Background {
 public:
  explicit Background(const testkit::RunSpec& run_spec, const StartGate* gate = nullptr);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the end; SIGKILL to the whole session after `timeout` (exit code -2 then).
  testkit::RunResult Wait(std::chrono::seconds timeout = std::chrono::seconds(30));

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string out_path_, err_path_, in_path_;
};

// Runs the programs all at the same moment and waits for all of them.
std::vector<testkit::RunResult> RunTogether(const std::vector<testkit::RunSpec>& run_specs);

}  // namespace faults
