// The conventions that every program shares through its entry: help and version before
// anything is touched, failures on standard error, and reports that name the Linux file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

struct Program {
  std::string name;
  std::string version_line;
};

const std::vector<Program> kPrograms = {
    {"z3k", "z3k (QVX station utilities) 1.0, Z3K version 1.2"},
    {"kwb", "kwb (QVX station utilities) 1.0, KWB version 2.07"},
    {"conhist", "conhist (QVX station utilities) 1.0"},
    {"kqtr", "kqtr (QVX station utilities) 1.0"},
    {"q7files", "q7files (QVX station utilities) 1.0"},
    {"q7ftool", "q7ftool (QVX station utilities) 1.0"},
    {"bullist", "bullist (QVX station utilities) 1.0"},
    {"zaptwins", "zaptwins (QVX station utilities) 1.0"},
    {"msgsplit", "msgsplit (QVX station utilities) 1.0"},
    {"hourlvl", "hourlvl (QVX station utilities) 1.0"},
    {"gridmap", "gridmap (QVX station utilities) 1.0"},
    {"qvx-check", "qvx-check (QVX station utilities) 1.0"},
    {"qvx-daily", "qvx-daily (QVX station utilities) 1.0"},
};

using Tree = std::map<std::string, std::string>;

// Every file and directory under `root`, with the contents of the files.
Tree ReadTree(const fs::path& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    tree[name] = entry.is_regular_file() ? testkit::ReadFile(entry.path()) : "<dir>";
  }
  return tree;
}

// A little station with something for each program to consume, erase or replace.
void MakeStation(const fs::path& root) {
  testkit::WriteFile(root / "msglist.dat", testkit::DosText({"101 B$ ALL news"}));
  testkit::WriteFile(root / "msys.log", testkit::DosText({"Sat Jun 01 12:00:00 1991 BBS QX9AB"}));
  testkit::WriteFile(root / "q7files.dat", testkit::DosText({"TYPE=B$ PATH=c:\\out\\", ""}));
  testkit::WriteFile(root / "msys" / "mail.bak" / "MSG1" / "msg001.dat",
                     testkit::DosText({"815 B$ 230 ALL    ABCDE  XYZ    0312 News", "text"}));
  fs::create_directories(root / "msys" / "files" / "SALE");
  fs::create_directories(root / "msys" / "pas");
}

TEST(ProgramEntry, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
  for (const Program& program : kPrograms) {
    for (const std::string word : {"--help", "-h", "--version"}) {
      SCOPED_TRACE(program.name + " " + word);
      testkit::ScratchDir dir;
      MakeStation(dir.path());
      const Tree before = ReadTree(dir.path());
      testkit::RunResult result = testkit::Run({.program = program.name,
                                                .args = {word},
                                                .cwd = dir.path(),
                                                .env = {{"DOS_ROOT", dir.path().string()}},
                                                .timeout_seconds = 10});
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(result.err, "");
      if (word == "--version") {
        EXPECT_EQ(result.out, program.version_line + "\n");
      } else {
        EXPECT_NE(result.out.find("Reads"), std::string::npos) << result.out;
        EXPECT_TRUE(result.out.ends_with("More: man " + program.name + "\n")) << result.out;
      }
      EXPECT_EQ(ReadTree(dir.path()), before);
    }
  }
}

TEST(ProgramEntry, OtherWordsThatBeginWithADashAreStillParameters) {
  testkit::ScratchDir dir;
  MakeStation(dir.path());
  // A report file whose name begins with a dash is written as before.
  testkit::RunResult kqtr = testkit::Run({.program = "kqtr", .args = {"-help"}, .cwd = dir.path()});
  EXPECT_EQ(kqtr.exit_code, 0) << kqtr.err;
  EXPECT_TRUE(testkit::Exists(dir / "-help"));
  // The three words count only as the first parameter: after it they are names.
  testkit::RunResult z3k = testkit::Run({.program = "z3k",
                                         .args = {"E", "--help"},
                                         .cwd = dir.path(),
                                         .env = {{"DOS_ROOT", dir.path().string()}}});
  EXPECT_EQ(z3k.exit_code, 1);
  EXPECT_TRUE(z3k.err.starts_with("Z3K : \"--help\" not found\n")) << z3k.err;
  EXPECT_EQ(z3k.out, "");
}

// The report goes to standard error, so that a cron line that sends the normal output to
// /dev/null still shows it, and it names the Linux file that was tried.
TEST(ProgramEntry, RunTimeErrorsNameTheLinuxFileOnStandardError) {
  testkit::ScratchDir dir;
  const std::string root = dir.path().string();
  const std::string hint =
      "DOS_ROOT is not set, so C:\\ is /; set it to the directory that stands for drive C.\n";
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::optional<std::string> dos_root;  // none: not set at all
    bool with_log;                        // an msys.log in the current directory
    std::string err;
  };
  const Case cases[] = {
      {"drive C path, DOS_ROOT set",
       "bullist",
       {"\\none\\a-import.txt"},
       root,
       false,
       "Runtime error 3 at create \\none\\a-import.txt (" + root + "/none/a-import.txt).\n"},
      {"drive C path, DOS_ROOT missing",
       "bullist",
       {"c:\\none-qvx\\a-import.txt"},
       std::nullopt,
       false,
       "Runtime error 3 at create c:\\none-qvx\\a-import.txt (/none-qvx/a-import.txt).\n" + hint},
      {"drive C path, DOS_ROOT empty",
       "bullist",
       {"\\none-qvx\\a-import.txt"},
       "",
       false,
       "Runtime error 3 at create \\none-qvx\\a-import.txt (/none-qvx/a-import.txt).\n" + hint},
      {"relative name, DOS_ROOT missing",
       "kqtr",
       {"report.txt"},
       std::nullopt,
       false,
       "Runtime error 2 at open msys.log (" + root + "/msys.log).\n"},
      {"a Linux path is not repeated",
       "bullist",
       {"/none-qvx/a-import.txt"},
       std::nullopt,
       false,
       "Runtime error 3 at create /none-qvx/a-import.txt.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::RunSpec run_spec{.program = c.program, .args = c.args, .cwd = dir.path()};
    if (c.dos_root) {
      run_spec.env = {{"DOS_ROOT", *c.dos_root}};
    } else {
      run_spec.unset_env = {"DOS_ROOT"};
    }
    if (c.with_log) {
      testkit::WriteFile(dir / "msys.log", "");
    } else {
      fs::remove(dir / "msys.log");
    }
    testkit::RunResult result = testkit::Run(run_spec);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out.find("Runtime error"), std::string::npos) << result.out;
  }
}

}  // namespace
