// Runs that meet files which are not theirs to follow or to touch: links planted where a
// new output goes, and lists or histories of another user that the run may not read or
// may not write. The run refuses with the run-time error and every file stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "faults/fault_kit.h"
#include "testkit/testkit.h"

namespace faults {
namespace {

std::string SampleBytes() {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(i * 13 % 256));
  return bytes;
}

// ----------------------------------------------------------------------------------------
// z3k's new outputs: a link at the output's name, one that leads nowhere included, is an
// existing file. It is asked about and then replaced itself; the file it leads to is
// never written, nor created.

struct LinkedOutput {
  const char* name;
  std::vector<std::string> job;  // the operation and its input, before "Y"/"N" and "out"
  std::string output;            // the name in out/
  bool victim_exists;
};

void PrintTo(const LinkedOutput& c, std::ostream* os) {
  *os << c.name;
}

class Z3kLinkedOutput : public ::testing::TestWithParam<LinkedOutput> {};

TEST_P(Z3kLinkedOutput, IsAnExistingFileAndNeverWrittenThrough) {
  const LinkedOutput& c = GetParam();
  testkit::ScratchDir scratch;
  const fs::path root = scratch / "station";
  fs::create_directories(root / "out");
  fs::create_directories(scratch / "outside");
  testkit::WriteFile(root / "data.bin", SampleBytes());
  auto encoded = testkit::Run({.program = "z3k", .args = {"E", "data.bin", "Y"}, .cwd = root});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.out;
  if (c.victim_exists)
    testkit::WriteFile(scratch / "outside" / "victim", "someone else's\n");
  fs::create_symlink("../../outside/victim", root / "out" / c.output);
  const Tree outside = ReadTree(scratch / "outside");

  for (std::string answer : {"N", "Y"}) {
    SCOPED_TRACE(answer);
    std::vector<std::string> args = c.job;
    args.push_back(answer);
    args.push_back("out");
    auto run = testkit::Run({.program = "z3k", .args = args, .cwd = root});
    EXPECT_EQ(ReadTree(scratch / "outside"), outside);
    if (answer == "N") {
      EXPECT_NE(run.out.find("File Exists - File was not overwritten."), std::string::npos)
          << run.out;
      EXPECT_TRUE(fs::is_symlink(root / "out" / c.output));
      continue;
    }
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_FALSE(fs::is_symlink(root / "out" / c.output));
    const std::string written = testkit::ReadFile(root / "out" / c.output);
    if (c.job[0] == "D") {
      EXPECT_EQ(written, SampleBytes());
    } else {
      EXPECT_EQ(written, testkit::ReadFile(root / "DATA.Z3K"));
    }
  }
  EXPECT_EQ(DeadTemporaries(root), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, Z3kLinkedOutput,
    ::testing::Values(LinkedOutput{"DecodeDangling", {"D", "DATA.Z3K"}, "DATA.BIN", false},
                      LinkedOutput{"DecodeOverAFile", {"D", "DATA.Z3K"}, "DATA.BIN", true},
                      LinkedOutput{"EncodeDangling", {"E", "data.bin"}, "DATA.Z3K", false}),
    [](const auto& job) { return job.param.name; });

// ----------------------------------------------------------------------------------------
// Files the user may not read or may not write. The runs go as an unprivileged user in a
// station that user may write; the one file of the case is the user's own but write-only,
// or another user's and read-only, and keeps its bytes, owner and mode.

struct ForeignFile {
  const char* name;
  const char* program;
  std::vector<std::string> args{};
  std::string file;  // the file of the case, in the station
  unsigned owner;    // its owner: root, or the user the run goes as
  fs::perms mode;
  std::string message;                // the run-time error that ends the run
  std::vector<std::string> kept{};    // other files that must stay as they were
  std::vector<std::string> absent{};  // files that must not be there afterwards
};

void PrintTo(const ForeignFile& c, std::ostream* os) {
  *os << c.name;
}

void ArrangeFiles(const fs::path& root) {
  LogStation(root);
  testkit::WriteFile(root / "msglist.dat", testkit::DosText({"1 B$ new", "2 P  new"}));
  testkit::WriteFile(root / "msglist.bull", testkit::DosText({"", "0 B$ old"}));
  testkit::WriteFile(root / "msglist.sp", testkit::DosText({"", "0 P  old"}));
  testkit::WriteFile(root / "calls.srt", testkit::DosText({"K1", "K1", "K2"}));
}

constexpr unsigned kRoot = 0;
constexpr unsigned kRunner = 65534;
constexpr fs::perms kWriteOnly = fs::perms::owner_write;
constexpr fs::perms kReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

const std::vector<std::string> kLists = {"msglist.dat", "msglist.bull", "msglist.sp"};
const std::vector<std::string> kNewLists = {"msglist.bxx", "msglist.sxx"};

// clang-format off
const ForeignFile kForeignFiles[] = {
    // A list or history that exists but will not open is never made anew over its lines.
    {.name = "MsgsplitUnreadableList", .program = "msgsplit", .file = "msglist.bull",
     .owner = kRunner, .mode = kWriteOnly, .message = "Runtime error 5 at open msglist.bull (",
     .kept = kLists, .absent = kNewLists},
    {.name = "KqtrUnreadableHistory", .program = "kqtr", .args = {"kqtr.rpt"},
     .file = "kqtrhist.qvx", .owner = kRunner, .mode = kWriteOnly,
     .message = "Runtime error 5 at open kqtrhist.qvx (", .kept = {"kqtr.rpt"}},
    {.name = "ConhistUnreadableHistory", .program = "conhist", .args = {"conhist.rpt"},
     .file = "mconhist.qvx", .owner = kRunner, .mode = kWriteOnly,
     .message = "Runtime error 5 at open mconhist.qvx (", .kept = {"conhist.rpt"}},
    // A read-only file of another user is not replaced, though the directory would allow
    // it: DOS refuses to rewrite a read-only file.
    {.name = "KqtrReadOnlyHistory", .program = "kqtr", .args = {"kqtr.rpt"},
     .file = "kqtrhist.qvx", .owner = kRoot, .mode = kReadOnly,
     .message = "Runtime error 5 at create kqtrhist.qvx ("},
    {.name = "ConhistReadOnlyHistory", .program = "conhist", .args = {"conhist.rpt"},
     .file = "mconhist.qvx", .owner = kRoot, .mode = kReadOnly,
     .message = "Runtime error 5 at create mconhist.qvx ("},
    {.name = "MsgsplitReadOnlyList", .program = "msgsplit", .file = "msglist.bull",
     .owner = kRoot, .mode = kReadOnly,
     .message = "Runtime error 5 at rename msglist.bxx to msglist.bull (", .kept = kLists,
     .absent = kNewLists},
    {.name = "ZaptwinsReadOnlyInput", .program = "zaptwins", .args = {"calls.srt"},
     .file = "calls.srt", .owner = kRoot, .mode = kReadOnly,
     .message = "Runtime error 5 at rename dupes.du# to calls.srt (", .absent = {"dupes.du#"}},
};
// clang-format on

class ForeignFileTest : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(ForeignFileTest, EndsWithError5AndKeepsTheFile) {
  const ForeignFile& c = GetParam();
  if (!UnprivilegedUser() || !UnprivilegedRunsWork())
    GTEST_SKIP() << "needs root, to run as another user";
  testkit::ScratchDir scratch;
  const fs::path root = scratch / "station";
  fs::create_directories(root);
  ArrangeFiles(root);
  OpenToAll(scratch.path());
  const fs::path file = root / c.file;
  ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
  fs::permissions(file, c.mode);
  const Tree before = ReadTree(root);

  auto run = testkit::Run(
      {.program = c.program, .args = c.args, .cwd = root, .run_as = UnprivilegedUser()});
  EXPECT_EQ(run.exit_code, 5) << run.out << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  const Tree after = ReadTree(root);
  EXPECT_EQ(after.at(c.file), before.at(c.file));
  struct stat st {};
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, c.owner);
  EXPECT_EQ(static_cast<fs::perms>(st.st_mode & 07777), c.mode);
  for (const std::string& name : c.kept) {
    if (before.contains(name))
      EXPECT_EQ(after.contains(name) ? after.at(name) : "(gone)", before.at(name)) << name;
    else
      EXPECT_FALSE(after.contains(name)) << name << " was created";
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(after.contains(name)) << name;
  EXPECT_EQ(DeadTemporaries(root), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Programs, ForeignFileTest, ::testing::ValuesIn(kForeignFiles),
                         [](const auto& job) { return job.param.name; });

}  // namespace
}  // namespace faults
