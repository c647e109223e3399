// Helpers for whole-program tests: scratch directories, files, and running a built
// program with its own arguments, input, environment and clock.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

// A fresh directory under the system's temporary directory, removed at the end of the
// test.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
bool Exists(const std::filesystem::path& path);
// Lines of a DOS text: "a\r\nb\r\n" -> {"a", "b"}.
std::vector<std::string> DosLines(const std::string& text);
// The DOS text of lines, each ending in CR LF.
std::string DosText(const std::vector<std::string>& lines);
// The lines followed by more lines, as a test builds the output it expects.
std::vector<std::string> Plus(std::vector<std::string> lines, const std::vector<std::string>& more);

// The path of a built program of the suite.
std::filesystem::path ProgramPath(const std::string& name);
// The path of a file in the source tree.
std::filesystem::path SourcePath(const std::string& relative);

struct RunSpec {
  std::string program{};  // a suite program's name, or a path
  std::vector<std::string> args{};
  std::filesystem::path cwd{};               // empty: the test's current directory
  std::optional<std::string> input{};        // standard input; empty: /dev/null
  std::map<std::string, std::string> env{};  // set on top of the test's environment
  std::vector<std::string> unset_env{};      // removed from it
  std::string fake_time{};                   // e.g. "2026-03-10 09:59:00" (needs faketime)
  int timeout_seconds = 60;
  bool stdin_closed = false;                   // no standard input at all (when no `input`)
  std::optional<unsigned> run_as{};            // user and group id (needs root); no groups
  std::optional<long long> file_size_limit{};  // bytes; a longer write fails (SIGXFSZ ignored)
  std::optional<std::chrono::microseconds> kill_after{};  // SIGKILL once this has passed
  bool wrapped = true;                                    // false: not under QVX_RUN_WRAPPER
};

struct RunResult {
  int exit_code = -1;                         // 128 + signal number for a run ended by a signal
  std::string out;                            // standard output
  std::string err;                            // standard error
  std::vector<std::string> OutLines() const;  // lines of `out`, without line ends
  std::vector<std::string> ErrLines() const;  // lines of `err`, without line ends
  // The lines of `out` after the first `count` (a program's credits notice, say); a
  // failed expectation, and no lines, when `out` holds fewer.
  std::vector<std::string> OutLinesAfter(size_t count) const;
};

// Runs the program in a new session (no controlling terminal), so that everything it
// would write to the terminal reaches standard output. When QVX_RUN_WRAPPER is set (for
// example "valgrind -q --error-exitcode=99"), the program runs under that command, unless
// the RunSpec says otherwise (a program run under a tracer, for one). A run killed by
// `kill_after` has the whole session killed and the exit code 128 + 9; one that outlasts
// `timeout_seconds` is killed the same way and has the exit code -2.
RunResult Run(const RunSpec& run_spec);

// True when the faketime command is installed.
bool HaveFakeTime();

}  // namespace testkit
