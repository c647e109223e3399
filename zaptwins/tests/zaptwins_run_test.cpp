#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "testkit/testkit.h"

namespace fs = std::filesystem;
using testkit::DosText;

namespace {

// `output` is the whole file after the run and `dropped` the number of lines that must be reported
// as matches.
struct DropCase {
  const char* name;
  std::string input;
  std::string output;
  int dropped;
};

void PrintTo(const DropCase& c, std::ostream* os) {
  *os << c.name;
}

class DropTwins : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropTwins, RewritesTheFileInPlace) {
  const DropCase& c = GetParam();
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "list.txt", c.input);
  auto run = testkit::Run({.program = "zaptwins", .args = {"list.txt"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(testkit::ReadFile(dir / "list.txt"), c.output);
  EXPECT_FALSE(testkit::Exists(dir / "dupes.du#"));
  auto lines = run.OutLines();
  // Banner, rule and closing count are there in every run, with one "Match found...." per dropped
  // line before the count. ThreeInARow drops 2, so it prints 5 lines. The check also guards the
  // indexing below.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "**********************************************");
  EXPECT_EQ(lines.size(), 3u + static_cast<size_t>(c.dropped));
  EXPECT_EQ(lines.back(), std::to_string(c.dropped) + " Match(es) found and deleted in list.txt.");
  for (int i = 0; i < c.dropped; ++i) EXPECT_EQ(lines[2 + i], "Match found....");
}

// A line is compared only with the one just before it, so in A, A, B, A the last A stays. The
// first line is compared with a fixed starting value, and a file that begins with that text loses
// the line. An empty file still passes once through the read loop and comes out as one empty line.
// Line feeds alone become DOS line ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropTwins,
    ::testing::Values(
        DropCase{"TwinsAtADistanceStay", DosText({"A", "A", "B", "A"}), DosText({"A", "B", "A"}),
                 1},
        DropCase{"ThreeInARow", DosText({"X", "X", "X"}), DosText({"X"}), 2},
        DropCase{"EmptyLinesStay", DosText({"A", "", "", "B"}), DosText({"A", "", "", "B"}), 0},
        DropCase{"LastLineTwin", "A\r\nB\r\nB", DosText({"A", "B"}), 1},
        DropCase{"FirstLineEqualToStartingValue",
                 DosText({"#### ***** )))((($$$@@@%%%!!!&&&(((+++ ", "x"}), DosText({"x"}), 1},
        DropCase{"CaseMatters", DosText({"abc", "ABC"}), DosText({"abc", "ABC"}), 0},
        DropCase{"NoTwins", "one\ntwo\n", DosText({"one", "two"}), 0},
        DropCase{"EmptyFile", "", DosText({""}), 0},
        // The file is rewritten: a line is compared and kept whole, however long.
        DropCase{
            "LongLinesWhole",
            DosText({std::string(300, 'x'), std::string(300, 'x'), std::string(300, 'x') + "y"}),
            DosText({std::string(300, 'x'), std::string(300, 'x') + "y"}), 1},
        // A Ctrl-Z inside the text stays where it stood, with every line after it; one at
        // the very end is the DOS end mark.
        DropCase{"CtrlZInsideKept", "a\x1a b\r\nc\r\nc\r\n\x1a\x1a", DosText({"a\x1a b", "c"}), 1},
        DropCase{"CtrlZLineKept", "a\r\n\x1a\r\nb\r\n", DosText({"a", "\x1a", "b"}), 0}),
    [](const auto& case_info) { return case_info.param.name; });

// The lines a plain reading of `text` keeps: split at LF, one CR before it dropped, a line
// equal to the one before it (and not empty) left out, every line ended with CR LF.
std::string KeptByModel(const std::string& text, int& dropped) {
  std::string kept;
  std::string previous = "#### ***** )))((($$$@@@%%%!!!&&&(((+++ ";
  size_t start = 0;
  dropped = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty() && line == previous) {
      ++dropped;
    } else {
      kept += line + "\r\n";
      previous = line;
    }
    start = end + 1;
  }
  return kept;
}

// Lines are compared where they lie in the reader's buffer, or copied when they run over
// its end: twins of every length on both sides of many block ends, lines longer than a
// block among them, give the same file as a plain reading.
TEST(Zaptwins, TwinsAcrossReadBlocksAsAPlainReading) {
  std::string text;
  unsigned seed = 7;
  for (int i = 0; text.size() < 900'000; ++i) {
    seed = seed * 1103515245u + 12345u;
    size_t length = (seed >> 8) % 3000;
    if (i % 97 == 0)
      length = 150'000 + i;  // longer than a read block
    std::string line(length, static_cast<char>('a' + i % 26));
    const int copies = 1 + static_cast<int>((seed >> 20) % 3);
    for (int c = 0; c < copies; ++c) text += line + (seed & 1 ? "\n" : "\r\n");
  }
  int dropped = 0;
  const std::string expected = KeptByModel(text, dropped);
  ASSERT_GT(dropped, 100);
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "list.txt", text);
  auto run = testkit::Run({.program = "zaptwins", .args = {"list.txt"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(testkit::ReadFile(dir / "list.txt") == expected);
  EXPECT_EQ(run.OutLines().back(),
            std::to_string(dropped) + " Match(es) found and deleted in list.txt.");
}

TEST(Zaptwins, AsksForTheNameWithoutAParameter) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "calls.srt", DosText({"K1", "K1"}));
  auto run = testkit::Run({.program = "zaptwins", .cwd = dir.path(), .input = "calls.srt\n"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.OutLines().front(), "Input file?");
  EXPECT_EQ(testkit::ReadFile(dir / "calls.srt"), DosText({"K1"}));
}

TEST(Zaptwins, QuestionMarkShowsHelp) {
  testkit::ScratchDir dir;
  auto run = testkit::Run({.program = "zaptwins", .args = {"?"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 0);
  auto lines = run.OutLines();
  // Banner, rule and five lines of help. Run returns before it asks for a name or makes the
  // temporary, so the directory stays empty.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "**********************************************");
  EXPECT_EQ(lines[2],
            "This program needs as its input a file that has been sorted in any order.  The");
  EXPECT_EQ(lines[6], "as the original file.");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Zaptwins, MissingInputIsError2AndCreatesNothing) {
  testkit::ScratchDir dir;
  auto run = testkit::Run({.program = "zaptwins", .args = {"none.txt"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err,
            "Runtime error 2 at open none.txt (" + (dir.path() / "none.txt").string() + ").\n");
  // The input is opened before the temporary is made, and the lock taken earlier must leave no
  // file here either.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // Standard input that ends at the prompt gives no name: the same report.
  auto closed = testkit::Run({.program = "zaptwins", .cwd = dir.path()});
  EXPECT_EQ(closed.exit_code, 2);
}

TEST(Zaptwins, LongLinuxNameIsNotCut) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "a-long-file-name.sorted", DosText({"x", "x"}));
  // This name is the first 12 characters of the other, the length of a DOS 8.3 name. If the name
  // were cut, this file would be rewritten instead.
  testkit::WriteFile(dir / "a-long-file-", DosText({"other"}));
  auto run =
      testkit::Run({.program = "zaptwins", .args = {"a-long-file-name.sorted"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(testkit::ReadFile(dir / "a-long-file-name.sorted"), DosText({"x"}));
  EXPECT_EQ(testkit::ReadFile(dir / "a-long-file-"), DosText({"other"}));
}

// A plain dupes.du# is what a killed run leaves and is made anew; a link planted there is
// never followed: nothing outside is written, and the input stays a plain file.
TEST(Zaptwins, TemporaryNameIsNeverFollowed) {
  // What stands under the temporary's name before the run, and the exit code it must lead to.
  struct Planted {
    const char* name;
    std::string link_to;  // empty: a plain leftover
    int exit_code;
  };
  for (const Planted& c :
       {Planted{"leftover", "", 0}, Planted{"link", "../victim", 5},
        Planted{"dangling", "../nothing", 5}, Planted{"device", "/dev/full", 5}}) {
    SCOPED_TRACE(c.name);
    testkit::ScratchDir scratch;
    // The run works one level down, so that the ../ targets of the links still lie inside the
    // scratch directory.
    const fs::path dir = scratch / "work";
    fs::create_directories(dir);
    testkit::WriteFile(scratch / "victim", "someone else's\n");
    std::string original = DosText({"a", "a", "b"});
    testkit::WriteFile(dir / "list.txt", original);
    if (c.link_to.empty()) {
      testkit::WriteFile(dir / "dupes.du#", "half of an earlier run");
    } else {
      fs::create_symlink(c.link_to, dir / "dupes.du#");
    }
    auto run = testkit::Run({.program = "zaptwins", .args = {"list.txt"}, .cwd = dir});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out;
    EXPECT_EQ(testkit::ReadFile(scratch / "victim"), "someone else's\n");
    // Opening the dangling link for writing could create its target; the file must not appear.
    EXPECT_FALSE(testkit::Exists(scratch / "nothing"));
    // If a link were taken as the temporary, moving it over the input would turn list.txt into a
    // link.
    EXPECT_FALSE(fs::is_symlink(dir / "list.txt"));
    if (c.exit_code == 0) {
      EXPECT_EQ(testkit::ReadFile(dir / "list.txt"), DosText({"a", "b"}));
      // symlink_status looks at the name itself, so even a link that leads nowhere would be
      // noticed.
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "dupes.du#")));
    } else {
      ASSERT_FALSE(run.ErrLines().empty());
      // rfind with position 0 tests only the start of the line; the full path that follows in
      // parentheses is left open.
      EXPECT_EQ(run.ErrLines().back().rfind("Runtime error 5 at create dupes.du# (", 0), 0u)
          << run.err;
      EXPECT_EQ(testkit::ReadFile(dir / "list.txt"), original);
      EXPECT_TRUE(fs::is_symlink(dir / "dupes.du#"));
    }
  }
}

// The temporary as the input would be replaced before it was read: refused, whatever name
// leads there.
TEST(Zaptwins, OwnTemporaryAsInputIsRefused) {
  testkit::ScratchDir dir;
  std::string original = DosText({"a", "a"});
  testkit::WriteFile(dir / "dupes.du#", original);
  fs::create_symlink("dupes.du#", dir / "link.srt");
  // The name itself, the same name in other case, and a link to it. Run compares files, not
  // spellings, and returns 5 before it takes the lock or opens anything.
  for (std::string name : {"dupes.du#", "DUPES.DU#", "link.srt"}) {
    auto run = testkit::Run({.program = "zaptwins", .args = {name}, .cwd = dir.path()});
    EXPECT_EQ(run.exit_code, 5) << name;
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"dupes.du# is this program's temporary "
                                                       "file; it cannot be the input."});
    EXPECT_EQ(testkit::ReadFile(dir / "dupes.du#"), original);
    EXPECT_TRUE(fs::is_symlink(dir / "link.srt"));
  }
}

// SIGTERM while the kept lines are being written removes dupes.du#, as a failing run does.
// The input is a pipe held open, so that the run is caught in the middle.
TEST(Zaptwins, SignalRemovesTheTemporary) {
  testkit::ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "calls.srt").c_str(), 0600), 0);
  // Set by the feeder thread and read by the test only after join, so the two never use it at
  // once.
  bool seen = false;
  std::thread feeder([&] {
    // Opened without waiting, so that a run that never reads cannot hang the test.
    int pipe = -1;
    // A non-blocking open for writing fails until the program has opened the pipe for reading. 300
    // tries of 10 ms give it about 3 seconds.
    for (int i = 0; i < 300 && pipe < 0; ++i) {
      pipe = ::open((dir / "calls.srt").c_str(), O_WRONLY | O_NONBLOCK);
      if (pipe < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pipe < 0)
      return;
    // Two equal lines of 4 bytes: one to keep and one to drop. The program then waits for more
    // input with its temporary open.
    EXPECT_EQ(::write(pipe, "K1\r\nK1\r\n", 8), 8);
    for (int i = 0; i < 200 && !seen; ++i) {
      seen = fs::exists(fs::symlink_status(dir / "dupes.du#"));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The pipe stays open longer than the 1 second that timeout allows. Closed earlier, it would
    // end the input, and the program could finish normally before the signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::close(pipe);
  });
  auto run = testkit::Run(
      {.program = "/usr/bin/timeout",
       .args = {"-s", "TERM", "1", testkit::ProgramPath("zaptwins").string(), "calls.srt"},
       .cwd = dir.path()});
  feeder.join();
  // timeout exits with 124 when it had to stop the program, so this proves that the run did not
  // end by itself.
  EXPECT_EQ(run.exit_code, 124) << run.out;
  EXPECT_TRUE(seen);
  // `seen` shows that the temporary did exist, without which its absence here would prove nothing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "dupes.du#")));
}

TEST(Zaptwins, InputInAnotherDirectoryKeepsItsModeAndLink) {
  testkit::ScratchDir dir;
  fs::create_directories(dir / "data");
  testkit::WriteFile(dir / "data" / "real.lst", DosText({"q", "q"}));
  // Owner-only rights differ from what a new file usually gets, so a temporary moved into place
  // with its own mode would show.
  fs::permissions(dir / "data" / "real.lst", fs::perms::owner_read | fs::perms::owner_write);
  // The target is relative to the link's own directory, data, and not to the directory of the run.
  fs::create_symlink("real.lst", dir / "data" / "link.lst");
  auto run = testkit::Run({.program = "zaptwins", .args = {"data/link.lst"}, .cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  // The kept lines must replace the file behind the link. Moving the temporary over the given name
  // would destroy the link and leave real.lst as it was.
  EXPECT_TRUE(fs::is_symlink(dir / "data" / "link.lst"));
  EXPECT_EQ(testkit::ReadFile(dir / "data" / "real.lst"), DosText({"q"}));
  EXPECT_EQ(fs::status(dir / "data" / "real.lst").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
