// The built z3k on a real terminal: a tmux session of 80 x 25 runs the menu, the test
// types into it and reads the screen back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A tmux server of its own (its socket in a scratch directory), with one session that
// runs `command`; the server is killed at the end.
class TmuxSession {
 public:
  TmuxSession(fs::path tmux, fs::path socket)
      : tmux_(std::move(tmux)), socket_(std::move(socket)) {}
  ~TmuxSession() { Tmux({"kill-server"}); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Start(const std::string& command) {
    return Tmux({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "z3k",
                 command})
               .exit_code == 0;
  }

  void Keys(const std::string& key) { Tmux({"send-keys", "-t", "z3k", key}); }

  std::string Screen() { return Tmux({"capture-pane", "-p", "-t", "z3k"}).out; }

  // Waits until the screen shows `text`; a generous deadline, since a loaded machine
  // or a sanitizer build may take a while.
  bool WaitForText(const std::string& text) {
    return WaitUntil([&] { return Screen().find(text) != std::string::npos; });
  }

  template <typename Condition>
  static bool WaitUntil(Condition done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

 private:
  testkit::RunResult Tmux(std::vector<std::string> args) {
    testkit::RunSpec run;
    run.program = tmux_.string();
    run.args = {"-u", "-S", socket_.string()};
    run.args.insert(run.args.end(), args.begin(), args.end());
    run.wrapped = false;
    run.timeout_seconds = 30;
    return testkit::Run(run);
  }

  fs::path tmux_;
  fs::path socket_;
};

TEST(MenuOnATerminal, InformationThenAnEncodePickedFromTheListThenQuit) {
  std::optional<fs::path> tmux = FindInPath("tmux");
  if (!tmux)
    GTEST_SKIP() << "tmux is not installed";
  testkit::ScratchDir station;  // drive C and the current directory
  testkit::ScratchDir control;  // the tmux socket and the exit code, out of the list
  testkit::WriteFile(station / "data.bin", std::string(5000, 'd'));
  const fs::path exit_file = control / "exit-code";

  // "screen" is a terminal type that every ncurses installation knows, and tmux
  // answers to it.
  const std::string command =
      "cd " + Quoted(station.path().string()) +
      " && TERM=screen LC_ALL=C.UTF-8 DOS_ROOT=" + Quoted(station.path().string()) + " " +
      Quoted(testkit::ProgramPath("z3k").string()) + "; echo $? > " + Quoted(exit_file.string());
  TmuxSession session(*tmux, control / "tmux.socket");
  ASSERT_TRUE(session.Start(command));

  ASSERT_TRUE(session.WaitForText("Enter selection :")) << session.Screen();
  std::string start = session.Screen();
  EXPECT_NE(start.find("Vorbanix (version 1.2 for PC/PC Compatible)"), std::string::npos);
  EXPECT_NE(start.find("Press F1 for Information"), std::string::npos);
  EXPECT_NE(start.find("Current input file path  : C:\\"), std::string::npos);

  session.Keys("F1");
  ASSERT_TRUE(session.WaitForText("Press any key to Continue.")) << session.Screen();
  EXPECT_NE(session.Screen().find("Z3K (version 1.2 for PC and PC Compatibles)"),
            std::string::npos);
  session.Keys("Space");
  ASSERT_TRUE(session.WaitForText("ENCODE : Read any file for conversion to Z3K format."))
      << session.Screen();
  session.Keys("Space");
  ASSERT_TRUE(session.WaitForText("(E)ncode   (D)ecode")) << session.Screen();

  session.Keys("e");
  ASSERT_TRUE(session.WaitForText("Enter infile: [*.*")) << session.Screen();
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText("data.bin")) << session.Screen();
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText("Enter selection :")) << session.Screen();
  std::vector<std::string> lines = testkit::DosLines(testkit::ReadFile(station / "DATA.Z3K"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(lines.back().starts_with("(VORBANIX - END [DATA.BIN : ")) << lines.back();

  session.Keys("q");
  ASSERT_TRUE(session.WaitForText("QUIT (Y or N) ?")) << session.Screen();
  session.Keys("y");
  ASSERT_TRUE(TmuxSession::WaitUntil(
      [&] { return testkit::Exists(exit_file) && !testkit::ReadFile(exit_file).empty(); }));
  EXPECT_EQ(testkit::ReadFile(exit_file), "0\n");
}

}  // namespace
