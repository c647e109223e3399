// The built z3k on a real terminal: a tmux session of 80 x 25 runs the menu, the test
// types into it and reads the screen back.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

  // Sends bytes as they stand ("1b", "5b", "46"), past tmux's own key names.
  void Bytes(const std::vector<std::string>& hex) {
    std::vector<std::string> args = {"send-keys", "-t", "z3k", "-H"};
    args.insert(args.end(), hex.begin(), hex.end());
    Tmux(args);
  }

  void Resize(int columns, int rows) {
    Tmux({"resize-window", "-t", "z3k", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  }

  // Ends the session: the terminal of the program in it goes away.
  void Kill() { Tmux({"kill-session", "-t", "z3k"}); }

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

// True when the process has ended (a zombie that no one has reaped yet included).
bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t name_end = text.rfind(')');
  return name_end == std::string::npos || text.compare(name_end, 4, ") Z ") == 0;
}

// A running child of `parent`, or 0.
pid_t ChildOf(pid_t parent) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t name_end = text.rfind(')');
    if (name_end == std::string::npos)
      continue;
    std::istringstream fields(text.substr(name_end + 2));
    std::string state;
    pid_t ppid = 0;
    fields >> state >> ppid;
    if (ppid == parent && state != "Z")
      return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

// A station with one file (drive C and the current directory) and, apart from it, the
// tmux socket, the exit code and what z3k writes to standard error.
class MenuOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux_ = FindInPath("tmux");
    if (!tmux_)
      GTEST_SKIP() << "tmux is not installed";
    testkit::WriteFile(station_ / "data.bin", std::string(5000, 'd'));
    session_.emplace(*tmux_, control_ / "tmux.socket");
  }

  // Starts z3k in the session; `shell_set_up` runs in the session's shell before it,
  // `launcher` ("env ...") stands in front of the command that starts it, and `after`
  // runs once the exit code is written.
  bool StartZ3k(const std::string& shell_set_up = "", const std::string& launcher = "",
                const std::string& after = "") {
    // "screen" is a terminal type that every ncurses installation knows, and tmux
    // answers to it.
    const std::string command =
        shell_set_up + "cd " + Quoted(station_.path().string()) + " && " + launcher +
        "TERM=screen LC_ALL=C.UTF-8 DOS_ROOT=" + Quoted(station_.path().string()) + " " +
        Quoted(testkit::ProgramPath("z3k").string()) + " 2> " + Quoted(ErrorFile().string()) +
        "; echo $? > " + Quoted(ExitFile().string()) + after;
    return session_->Start(command);
  }

  fs::path ExitFile() const { return control_ / "exit-code"; }
  fs::path ErrorFile() const { return control_ / "errors"; }

  // The exit code that the session's shell wrote; empty when it wrote none in time.
  std::string ExitCode() {
    TmuxSession::WaitUntil(
        [&] { return testkit::Exists(ExitFile()) && !testkit::ReadFile(ExitFile()).empty(); });
    return testkit::Exists(ExitFile()) ? testkit::ReadFile(ExitFile()) : "";
  }

  void QuitAndExpectSuccess() {
    session_->Keys("q");
    ASSERT_TRUE(session_->WaitForText("QUIT (Y or N) ?")) << session_->Screen();
    session_->Keys("y");
    EXPECT_EQ(ExitCode(), "0\n");
  }

  std::optional<fs::path> tmux_;
  testkit::ScratchDir station_;
  testkit::ScratchDir control_;
  std::optional<TmuxSession> session_;
};

TEST_F(MenuOnATerminal, InformationThenAnEncodePickedFromTheListThenQuit) {
  const fs::path& station = station_.path();
  TmuxSession& session = *session_;
  ASSERT_TRUE(StartZ3k());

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

  QuitAndExpectSuccess();
}

// Under a TERM that does not fit the terminal, Home and End come as sequences that the
// terminal description does not know; they are dropped whole, and the list stays open.
TEST_F(MenuOnATerminal, AnEscapeSequenceThatIsNotKnownIsIgnored) {
  TmuxSession& session = *session_;
  ASSERT_TRUE(StartZ3k());
  ASSERT_TRUE(session.WaitForText("Enter selection :")) << session.Screen();
  session.Keys("e");
  ASSERT_TRUE(session.WaitForText("Enter infile: [*.*")) << session.Screen();
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitForText("data.bin")) << session.Screen();
  session.Bytes({"1b", "5b", "46"});                    // End as xterm sends it
  session.Bytes({"1b", "5b", "48"});                    // and Home
  session.Bytes({"1b", "5b", "31", "3b", "35", "46"});  // Ctrl-End
  session.Keys("Enter");
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return testkit::Exists(station_ / "DATA.Z3K"); }))
      << session.Screen();
  ASSERT_TRUE(session.WaitForText("Enter selection :")) << session.Screen();
  EXPECT_EQ(session.Screen().find("Invalid response"), std::string::npos) << session.Screen();
  QuitAndExpectSuccess();
}

// A read that fails while the terminal is still there (a resize in the middle of a
// character that is not UTF-8) does not end the menu.
TEST_F(MenuOnATerminal, AFailedReadOnATerminalThatIsStillThereKeepsTheMenu) {
  TmuxSession& session = *session_;
  ASSERT_TRUE(StartZ3k());
  ASSERT_TRUE(session.WaitForText("Enter selection :")) << session.Screen();
  session.Bytes({"e9"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  session.Resize(100, 30);
  ASSERT_TRUE(session.WaitForText("Enter selection :")) << session.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(testkit::Exists(ExitFile()));
  QuitAndExpectSuccess();
}

// SIGTERM to z3k while its shell runs ends the shell as well, though an interactive shell
// ignores SIGTERM itself. The terminal stays (the session's shell waits on), so nothing
// but z3k can end the shell.
TEST_F(MenuOnATerminal, SigtermWhileTheShellRunsEndsTheShellToo) {
  TmuxSession& session = *session_;
  const fs::path pid_file = control_ / "session-shell-pid";
  ASSERT_TRUE(StartZ3k("echo $$ > " + Quoted(pid_file.string()) + "; ", "env COMSPEC=/bin/sh ",
                       "; sleep 60"));
  ASSERT_TRUE(session.WaitForText("Enter selection :")) << session.Screen();
  const pid_t z3k = ChildOf(static_cast<pid_t>(std::stol(testkit::ReadFile(pid_file))));
  ASSERT_NE(z3k, 0);
  session.Keys("!");
  ASSERT_TRUE(session.WaitForText("DOS Shell - Enter \"EXIT\" to return")) << session.Screen();
  pid_t shell = 0;
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return (shell = ChildOf(z3k)) != 0; }));
  ASSERT_EQ(::kill(z3k, SIGTERM), 0);
  EXPECT_EQ(ExitCode(), std::to_string(128 + SIGTERM) + "\n");
  EXPECT_TRUE(TmuxSession::WaitUntil([&] { return ProcessEnded(shell); }));
  if (!ProcessEnded(shell))
    ::kill(shell, SIGKILL);
}

// With the hang-up signal ignored (as under nohup), the end of the terminal shows in the
// reads alone: the menu ends with a message on standard error.
TEST_F(MenuOnATerminal, ATerminalThatIsGoneEndsTheMenuWithAMessage) {
  TmuxSession& session = *session_;
  ASSERT_TRUE(StartZ3k("trap '' HUP; "));
  ASSERT_TRUE(session.WaitForText("Enter selection :")) << session.Screen();
  session.Kill();
  EXPECT_EQ(ExitCode(), "1\n");
  EXPECT_EQ(testkit::ReadFile(ErrorFile()), "Z3K : The terminal has gone - the menu ends\n");
}

}  // namespace
