// One session of kwb in a real terminal (tmux): the screen control that scripted runs
// never see.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "testkit/testkit.h"

namespace {

class TmuxSession {
 public:
  explicit TmuxSession(const testkit::ScratchDir& dir)
      : dir_(dir), socket_("kwb-" + dir.path().filename().string()) {}
  ~TmuxSession() { Tmux("kill-server"); }

  bool Start(const std::string& command) {
    return Tmux("new-session -d -x 80 -y 25 -s kwb " + Quoted(command)) == 0;
  }
  void SendKeys(const std::string& keys) { Tmux("send-keys -t kwb " + keys); }

  // The screen with its attributes as escape sequences.
  std::string Screen() {
    std::string file = (dir_.path() / "screen.txt").string();
    if (Tmux("capture-pane -p -e -t kwb > " + Quoted(file)) != 0)
      return {};
    return testkit::ReadFile(file);
  }

  // Waits until the screen shows `text`; the screen as last seen. The deadline (30 s) is
  // generous, since a loaded machine or a sanitizer build may take a while.
  std::string WaitFor(const std::string& text) {
    std::string screen;
    for (int i = 0; i < kPolls; ++i) {
      screen = Screen();
      if (screen.find(text) != std::string::npos)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return screen;
  }

  bool WaitForEnd() {
    for (int i = 0; i < kPolls; ++i) {
      if (Tmux("has-session -t kwb") != 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  static constexpr int kPolls = 300;  // every 100 ms
  static std::string Quoted(const std::string& text) { return "'" + text + "'"; }
  int Tmux(const std::string& arguments) {
    return std::system(("tmux -L " + socket_ + " " + arguments + " 2>/dev/null").c_str());
  }

  const testkit::ScratchDir& dir_;
  std::string socket_;
};

TEST(KwbTerminalTest, ClearsTheScreenAndShowsThePromptInHighIntensity) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "msys.log", testkit::DosText({"Sun Dec 20 02:15:07 2026 BBS QX1AB"}));
  TmuxSession tmux(dir);
  ASSERT_TRUE(tmux.Start("cd " + dir.path().string() + " && DOS_ROOT=" + dir.path().string() +
                         " exec " + testkit::ProgramPath("kwb").string()));
  tmux.WaitFor("ver 2.07");
  tmux.SendKeys("Space");  // single keys, no Enter needed
  tmux.WaitFor("SASM to:");
  tmux.SendKeys("Space");
  tmux.WaitFor("PRESS ENTER TO USE DEFAULT.");
  tmux.SendKeys("msys.log Enter");
  std::string screen = tmux.WaitFor("Pick a function");

  // Cleared before the menu: it stands at the top, nothing of the earlier screens is left.
  EXPECT_EQ(screen.rfind("                               M A I N   M E N U\n", 0), 0u) << screen;
  EXPECT_EQ(screen.find("PRESS ENTER TO USE DEFAULT."), std::string::npos);
  EXPECT_NE(screen.find("\x1b[1mPick a function                                   Dates:? to ?"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("\x1b[1m                  (7) EXIT program."), std::string::npos);

  tmux.SendKeys("7 Enter");
  EXPECT_TRUE(tmux.WaitForEnd());
}

}  // namespace
