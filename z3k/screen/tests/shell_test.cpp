/*
 * Checks how the shell command is chosen from the environment and how running it hands the
 * terminal over and takes it back. The tests steer ShellCommand and RunShell through environment
 * variables, changed by way of Set so that TearDown can undo them. Small scripts in a scratch
 * directory stand in for the shell, and a TestBackend counts the suspends and resumes.
 */
#include "z3k/screen/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "testkit/testkit.h"
#include "z3k/screen/test_backend.h"

namespace z3k::screen {
namespace {

// Sets environment variables for one test and puts the old values back after it.
class ShellTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

  void Set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change of a name records its old value. The first test sets COMSPEC three
    // times; saving again would make TearDown restore "/opt/cmd".
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

  std::string Script(const std::string& name, const std::string& body, mode_t mode) {
    std::string path = (scratch_ / name).string();
    testkit::WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), mode);
    return path;
  }

  testkit::ScratchDir scratch_;
  // A nullopt marks a variable that did not exist, which TearDown unsets instead of leaving it
  // empty.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(ShellTest, ComspecThenShellThenBinSh) {
  Set("COMSPEC", "/opt/cmd");
  Set("SHELL", "/bin/bash");
  EXPECT_EQ(ShellCommand(), "/opt/cmd");
  // An empty COMSPEC counts as none, so SHELL decides.
  Set("COMSPEC", "");
  EXPECT_EQ(ShellCommand(), "/bin/bash");
  Set("COMSPEC", std::nullopt);
  Set("SHELL", std::nullopt);
  EXPECT_EQ(ShellCommand(), "/bin/sh");

  Set("DOS_ROOT", scratch_.path().string());
  testkit::WriteFile(scratch_ / "dos" / "command.com", "");
  // Drive C: stands for DOS_ROOT, and the upper-case path must lead to the lower-case file.
  Set("COMSPEC", "C:\\DOS\\COMMAND.COM");
  EXPECT_EQ(ShellCommand(), (scratch_ / "dos" / "command.com").string());
}

TEST_F(ShellTest, TheShellRunsWithTheTerminalHandedOver) {
  std::string marker = (scratch_ / "ran").string();
  Set("COMSPEC", Script("shell", "echo ran > '" + marker + "'\nexit 7\n", 0755));
  TestBackend backend;
  Screen screen(backend);
  screen.WriteAt(12, 1, "DOS Shell - Enter \"EXIT\" to return", Attr(kWhite));

  EXPECT_EQ(RunShell(screen), 0);  // the shell's own exit status is no failure to run it
  EXPECT_TRUE(testkit::Exists(marker));
  EXPECT_EQ(backend.suspends(), 1);
  EXPECT_EQ(backend.resumes(), 1);
  EXPECT_FALSE(backend.suspended());
  EXPECT_EQ(backend.shown().RowText(12), "DOS Shell - Enter \"EXIT\" to return");
}

TEST_F(ShellTest, AShellThatCannotStartGivesItsDosError) {
  struct Case {
    std::string comspec;
    int error;
  };
  // DOS error 2 is "file not found" and 5 is "access denied"; mode 0644 lacks the execute bit.
  std::vector<Case> cases = {
      {(scratch_ / "missing").string(), 2},
      {"no-such-command-anywhere", 2},
      {Script("not-executable", "exit 0\n", 0644), 5},
  };
  for (const Case& c : cases) {
    Set("COMSPEC", c.comspec);
    // A new backend for each case keeps resumes() at one.
    TestBackend backend;
    Screen screen(backend);
    EXPECT_EQ(RunShell(screen), c.error) << c.comspec;
    EXPECT_EQ(backend.resumes(), 1) << "the screen is taken back also after a failure";
  }
}

}  // namespace
}  // namespace z3k::screen
