// The ncurses backend on a pseudo-terminal: the program under test runs in a child
// process whose controlling terminal is the pty, and the test plays the user at the
// other end.
#include "z3k/screen/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "z3k/screen/screen.h"

namespace z3k::screen {
namespace {

class TerminalBackendTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (slave_ >= 0)
      ::close(slave_);
    if (master_ >= 0)
      ::close(master_);
  }

  // Runs `body` in a child on a new terminal of the given size; the child's exit code is
  // what `body` returns.
  void Start(int columns, int rows, const std::function<int()>& body) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    child_ = ::forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::setenv("TERM", "xterm", 1);
      int code = 99;
      try {
        code = body();
      } catch (...) {
        code = 98;
      }
      ::_exit(code);
    }
    // Holding the terminal's other side open keeps its modes readable after the child.
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
  }

  // Collects the child's output until `text` has appeared in it; false after 30 seconds (a
  // deadline only: a loaded machine may be slow).
  bool SeeText(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (output_.find(text, seen_up_to_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      Drain(100);
    }
    seen_up_to_ = output_.find(text, seen_up_to_) + text.size();
    return true;
  }

  void Drain(int milliseconds) {
    struct pollfd p = {master_, POLLIN, 0};
    if (::poll(&p, 1, milliseconds) <= 0)
      return;
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0)
      output_.append(buffer, static_cast<size_t>(n));
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The child's wait status; -1 when it has not ended within 30 seconds.
  int WaitForChild() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        Drain(50);
        return status;
      }
      Drain(50);
    }
    return -1;
  }

  bool TerminalInLineMode() const {
    struct termios mode {};
    ::tcgetattr(slave_, &mode);
    return (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
  }

  pid_t child_ = -1;
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
  size_t seen_up_to_ = 0;
};

constexpr const char* kLeaveFullScreen = "\033[?1049l";

TEST_F(TerminalBackendTest, ShowsTheScreenReadsExtendedKeysAndRestoresTheTerminal) {
  Start(80, 25, [] {
    ::setenv("LC_ALL", "C.UTF-8", 1);
    TerminalBackend terminal;
    Screen screen(terminal);
    screen.WriteAt(2, 10, "QK0QVX", Attr(kYellow, kBlue));
    screen.WriteAt(3, 10, "\xC9\xCD\xBB\xB0", Attr(kWhite));
    bool f1 = screen.ReadKey().code == KeyCode::kF1;
    bool escape = screen.ReadKey().code == KeyCode::kEscape;
    bool enter = screen.ReadKey().code == KeyCode::kEnter;
    terminal.Close();
    return f1 && escape && enter ? 10 : 1;
  });
  ASSERT_TRUE(SeeText("QK0QVX"));
  ASSERT_TRUE(SeeText("\u2554\u2550\u2557\u2591"));        // code page 437 shown in UTF-8
  EXPECT_NE(output_.find("\033[44m"), std::string::npos);  // the blue background
  EXPECT_FALSE(TerminalInLineMode());
  Type("\033OP\033");  // F1, then a lone Esc
  ::usleep(200 * 1000);
  Type("\r");
  int status = WaitForChild();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 10);
  EXPECT_TRUE(SeeText(kLeaveFullScreen));
  EXPECT_TRUE(SeeText("\n         QK0QVX\r"));  // the text stays in view as plain lines
  EXPECT_TRUE(TerminalInLineMode());
}

// In a locale that is not UTF-8 the frames and shades are drawn in ASCII, on the screen
// and in the plain lines left standing after it.
TEST_F(TerminalBackendTest, GraphicsAreAsciiOutsideAUtf8Locale) {
  Start(80, 25, [] {
    ::setenv("LC_ALL", "C", 1);
    TerminalBackend terminal;
    Screen screen(terminal);
    screen.WriteAt(3, 10, "\xC9\xCD\xBB\xB0\xB3\xDB", Attr(kWhite));
    screen.ReadKey();
    terminal.Close();
    return 10;
  });
  ASSERT_TRUE(SeeText("+-+#|#"));
  Type("k");
  int status = WaitForChild();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 10);
  EXPECT_TRUE(SeeText(kLeaveFullScreen));
  EXPECT_TRUE(SeeText("         +-+#|#\r"));
}

TEST_F(TerminalBackendTest, SigtermWhileWaitingForAKeyRestoresTheTerminal) {
  Start(80, 25, [] {
    TerminalBackend terminal;
    Screen screen(terminal);
    screen.WriteAt(1, 1, "READY", Attr(kWhite));
    screen.ReadKey();
    return 0;
  });
  ASSERT_TRUE(SeeText("READY"));
  EXPECT_FALSE(TerminalInLineMode());
  ::kill(child_, SIGTERM);
  int status = WaitForChild();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(SeeText(kLeaveFullScreen));
  EXPECT_TRUE(TerminalInLineMode());
}

// A crash (here an abort sent from outside) puts the terminal back before the program
// ends by it.
TEST_F(TerminalBackendTest, ACrashSignalRestoresTheTerminal) {
  Start(80, 25, [] {
    struct rlimit no_core {};
    ::setrlimit(RLIMIT_CORE, &no_core);
    TerminalBackend terminal;
    Screen screen(terminal);
    screen.WriteAt(1, 1, "READY", Attr(kWhite));
    screen.ReadKey();
    return 0;
  });
  ASSERT_TRUE(SeeText("READY"));
  EXPECT_FALSE(TerminalInLineMode());
  ::kill(child_, SIGABRT);
  int status = WaitForChild();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_TRUE(SeeText(kLeaveFullScreen));
  EXPECT_TRUE(TerminalInLineMode());
}

TEST_F(TerminalBackendTest, ASmallTerminalGetsANoticeUntilItGrows) {
  Start(60, 20, [] {
    TerminalBackend terminal;
    Screen screen(terminal);
    screen.WriteAt(1, 1, "READY", Attr(kWhite));
    return screen.ReadKey().IsLetter('k') ? 0 : 1;
  });
  ASSERT_TRUE(SeeText("needs a terminal of at least 80 x 25"));
  EXPECT_EQ(output_.find("READY"), std::string::npos);
  struct winsize size {};
  size.ws_col = 80;
  size.ws_row = 25;
  ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
  ASSERT_TRUE(SeeText("READY"));
  Type("k");
  int status = WaitForChild();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace z3k::screen
