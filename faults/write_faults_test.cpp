// Every program that writes, run into a write that fails: a full disk (a small tmpfs that
// is really full, a file-size limit, /dev/full) and a directory without write permission.
// Each run must say what failed and end with its error code, and every history, list and
// earlier output must come out of it unchanged, with no temporary left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "faults/fault_kit.h"
#include "testkit/testkit.h"

namespace faults {
namespace {

enum class Fault {
  kFullDisk,           // `place` lies on a small disk that is full
  kFileSizeLimit,      // no file may grow past 1 KiB
  kNoWritePermission,  // `place` is a directory that the (unprivileged) user may not write
  kDevFull,            // the run writes to /dev/full, as the case's arguments say
};

enum class Station { kLog, kLists, kSorted, kSections, kBackups, kCodec };

struct FaultCase {
  const char* name;
  Fault fault;
  std::string place{};  // a directory of the station ("" for its root)
  Station station;
  std::string program;
  std::vector<std::string> args{};  // "{elsewhere}" stands for a directory beside the station
  std::string keys{};               // standard input, for the programs that ask
  int exit_code;
  std::string message;  // the start of the line on standard error that reports the failure
  std::vector<std::string> kept;                     // the files that must come out unchanged
  std::function<void(const fs::path& root)> also{};  // what else must hold afterwards
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kKwbStart = "  msys.log\n";  // the banner's and the credits' pauses, the log
const std::string kKwbReport = "2\n7\n 7\n";   // the complete report, then the exit
// Opens a save file, lists every connect of a QX call sign into it without stopping,
// and leaves.
std::string KwbSave(const std::string& name, const std::string& replace_answer = "") {
  return kKwbStart + "1\n8\n" + name + "\n" + replace_answer + "5\nQX\nc \n11\n7\n";
}

void ArrangeStation(Station station, const fs::path& root) {
  switch (station) {
    case Station::kLog:
      LogStation(root);
      testkit::WriteFile(root / "kwb.dat", "the report of an earlier run\r\n");
      fs::create_directories(root / "out");
      break;
    case Station::kLists: {
      std::vector<std::string> dat, bull, sp;
      for (int i = 0; i < 400; ++i) {
        std::string n = std::to_string(10000 + i);
        dat.push_back(n +
                      (i % 3 ? " B$ 1200 ALL    QK6LMN QK3MB  1219 News "
                             : " P  300 QK0QVX QX1AB  QX1AB  1219 Hi ") +
                      n);
        bull.push_back(n + " B$ 1200 ALL    QK6LMN QK3MB  1118 Old news " + n);
        sp.push_back(n + " P  300 QK0QVX QX1AB  QX1AB  1118 Old mail " + n);
      }
      testkit::WriteFile(root / "msglist.dat", testkit::DosText(dat));
      testkit::WriteFile(root / "msglist.bull", testkit::DosText(bull));
      testkit::WriteFile(root / "msglist.sp", testkit::DosText(sp));
      break;
    }
    case Station::kSorted: {
      std::vector<std::string> calls;
      for (int i = 0; i < 500; ++i) {
        std::string call = "QX" + std::to_string(1000 + i / 2) + "AB";
        calls.push_back(call);
      }
      testkit::WriteFile(root / "data" / "calls.srt", testkit::DosText(calls));
      break;
    }
    case Station::kSections:
      SectionStation(root,
                     {{"NEWS", "msg001.dat", "815 B$ 230 ALL    ABCDE  XYZ    0311 Kept", 1},
                      {"NEWS", "msg002.dat", "816 B$ 231 ALL    ABCDE  XYZ    0310 Old", 90},
                      {"TECH", "msg001.dat", "818 B$ 233 ALL    ABCDE  XYZ    0401 Tech", 2}});
      break;
    case Station::kBackups:
      BackupStation(root);
      // Copies of an earlier run: one that this run makes anew, one that it leaves alone.
      testkit::WriteFile(root / "out" / "msg1001.dat", "the copy of an earlier run\r\n");
      testkit::WriteFile(root / "out" / "msg0999.dat", "another copy of an earlier run\r\n");
      testkit::WriteFile(root / "msys" / "a-import.txt", "the listing of an earlier run\r\n");
      fs::create_directories(root / "post");
      break;
    case Station::kCodec: {
      std::string bytes;
      for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
      testkit::WriteFile(root / "data.bin", bytes);
      testkit::WriteFile(root / "out" / "DATA.Z3K", "the encoded text of an earlier run\r\n");
      break;
    }
  }
}

const std::vector<std::string> kLogKept = {"msys.log", "kqtrhist.qvx", "mconhist.qvx", "kwb.dat"};
const std::vector<std::string> kListsKept = {"msglist.dat", "msglist.bull", "msglist.sp"};
const std::vector<std::string> kSectionsKept = {
    "msys/files/NEWS/NEWS.lst",   "msys/files/NEWS/NEWS.del", "msys/files/NEWS/msg001.dat",
    "msys/files/NEWS/msg002.dat", "msys/files/TECH/TECH.lst", "msys/files/TECH/TECH.del",
    "msys/files/TECH/msg001.dat"};
const std::vector<std::string> kBackupsKept = {
    "msys/mail.bak/MSG1/msg1001.dat", "msys/mail.bak/MSG1/msg1002.dat",
    "msys/mail.bak/MSG1/msg1003.dat", "msys/mail.bak/MSG2/msg1004.dat", "q7files.dat"};

// A row of the table reads better in a few lines than in one line a field.
// clang-format off
const FaultCase kCases[] = {
    // kqtr and conhist: the history and the report named on the command line are both
    // written out before either is put in place, the history first: a report that cannot
    // be written leaves the history as it was, and the next run counts the lines once.
    {.name = "KqtrHistoryOnFullDisk", .fault = Fault::kFullDisk, .station = Station::kLog,
     .program = "kqtr", .args = {"{elsewhere}/kqtr.rpt"}, .exit_code = 101,
     .message = "Runtime error 101 at write kqtrhist.qvx", .kept = kLogKept},
    {.name = "KqtrHistoryPastSizeLimit", .fault = Fault::kFileSizeLimit, .station = Station::kLog,
     .program = "kqtr", .args = {"out/kqtr.rpt"}, .exit_code = 101,
     .message = "Runtime error 101 at write kqtrhist.qvx", .kept = kLogKept},
    {.name = "KqtrReportOnDevFull", .fault = Fault::kDevFull, .station = Station::kLog,
     .program = "kqtr", .args = {"/dev/full"}, .exit_code = 101,
     .message = "Runtime error 101 at write /dev/full", .kept = kLogKept},
    {.name = "KqtrReportInLockedDirectory", .fault = Fault::kNoWritePermission,
     .station = Station::kLog, .program = "kqtr", .args = {"new.rpt"}, .exit_code = 5,
     .message = "Runtime error 5 at create new.rpt", .kept = kLogKept},
    {.name = "KqtrHistoryInLockedDirectory", .fault = Fault::kNoWritePermission,
     .station = Station::kLog, .program = "kqtr", .args = {"out/kqtr.rpt"}, .exit_code = 5,
     .message = "Runtime error 5 at create kqtrhist.qvx", .kept = kLogKept},
    {.name = "ConhistHistoryOnFullDisk", .fault = Fault::kFullDisk, .station = Station::kLog,
     .program = "conhist", .args = {"{elsewhere}/conhist.rpt"}, .exit_code = 101,
     .message = "Runtime error 101 at write mconhist.qvx", .kept = kLogKept},
    {.name = "ConhistHistoryPastSizeLimit", .fault = Fault::kFileSizeLimit,
     .station = Station::kLog, .program = "conhist", .args = {"out/conhist.rpt"},
     .exit_code = 101, .message = "Runtime error 101 at write mconhist.qvx", .kept = kLogKept},
    {.name = "ConhistReportOnDevFull", .fault = Fault::kDevFull, .station = Station::kLog,
     .program = "conhist", .args = {"/dev/full"}, .exit_code = 101,
     .message = "Runtime error 101 at write /dev/full", .kept = kLogKept},
    {.name = "ConhistReportInLockedDirectory", .fault = Fault::kNoWritePermission,
     .station = Station::kLog, .program = "conhist", .args = {"new.rpt"}, .exit_code = 5,
     .message = "Runtime error 5 at create new.rpt", .kept = kLogKept},
    {.name = "ConhistHistoryInLockedDirectory", .fault = Fault::kNoWritePermission,
     .station = Station::kLog, .program = "conhist", .args = {"out/conhist.rpt"},
     .exit_code = 5, .message = "Runtime error 5 at create mconhist.qvx", .kept = kLogKept},
    // kwb: kwb.dat is replaced whole; the save file is the user's, created when asked.
    {.name = "KwbReportOnFullDisk", .fault = Fault::kFullDisk, .station = Station::kLog,
     .program = "kwb", .keys = kKwbStart + kKwbReport, .exit_code = 101,
     .message = "Runtime error 101 at write kwb.dat", .kept = kLogKept},
    {.name = "KwbReportInLockedDirectory", .fault = Fault::kNoWritePermission,
     .station = Station::kLog, .program = "kwb", .keys = kKwbStart + kKwbReport, .exit_code = 5,
     .message = "Runtime error 5 at create kwb.dat", .kept = kLogKept},
    {.name = "KwbSaveFileOnFullDisk", .fault = Fault::kFullDisk, .station = Station::kLog,
     .program = "kwb", .keys = KwbSave("save.txt"), .exit_code = 101,
     .message = "Runtime error 101 at write save.txt", .kept = kLogKept},
    {.name = "KwbSaveFileOnDevFull", .fault = Fault::kDevFull, .station = Station::kLog,
     .program = "kwb", .keys = KwbSave("/dev/full", "y\n"), .exit_code = 101,
     .message = "Runtime error 101 at write /dev/full", .kept = kLogKept},
    {.name = "KwbSaveFileInLockedDirectory", .fault = Fault::kNoWritePermission, .place = "out",
     .station = Station::kLog, .program = "kwb", .keys = KwbSave("out/save.txt"),
     .exit_code = 5, .message = "Runtime error 5 at create out/save.txt", .kept = kLogKept},
    // msgsplit: the new lists are built beside the old ones and replace them only whole.
    {.name = "MsgsplitOnFullDisk", .fault = Fault::kFullDisk, .station = Station::kLists,
     .program = "msgsplit", .exit_code = 101,
     .message = "Runtime error 101 at write msglist.bxx", .kept = kListsKept},
    {.name = "MsgsplitPastSizeLimit", .fault = Fault::kFileSizeLimit, .station = Station::kLists,
     .program = "msgsplit", .exit_code = 101,
     .message = "Runtime error 101 at write msglist.bxx", .kept = kListsKept},
    {.name = "MsgsplitInLockedDirectory", .fault = Fault::kNoWritePermission,
     .station = Station::kLists, .program = "msgsplit", .exit_code = 5,
     .message = "Runtime error 5 at create msglist.bxx", .kept = kListsKept},
    // zaptwins: the kept lines go to dupes.du# in the current directory, then take the
    // input's place; across file systems they are copied there through a replacement.
    {.name = "ZaptwinsOnFullDisk", .fault = Fault::kFullDisk, .station = Station::kSorted,
     .program = "zaptwins", .args = {"data/calls.srt"}, .exit_code = 101,
     .message = "Runtime error 101 at write dupes.du#", .kept = {"data/calls.srt"}},
    {.name = "ZaptwinsInputOnAnotherFullDisk", .fault = Fault::kFullDisk, .place = "data",
     .station = Station::kSorted, .program = "zaptwins", .args = {"data/calls.srt"},
     .exit_code = 101, .message = "Runtime error 101 at write", .kept = {"data/calls.srt"}},
    {.name = "ZaptwinsPastSizeLimit", .fault = Fault::kFileSizeLimit, .station = Station::kSorted,
     .program = "zaptwins", .args = {"data/calls.srt"}, .exit_code = 101,
     .message = "Runtime error 101 at write dupes.du#", .kept = {"data/calls.srt"}},
    {.name = "ZaptwinsInLockedDirectory", .fault = Fault::kNoWritePermission,
     .station = Station::kSorted, .program = "zaptwins", .args = {"data/calls.srt"},
     .exit_code = 5, .message = "Runtime error 5 at create dupes.du#",
     .kept = {"data/calls.srt"}},
    {.name = "ZaptwinsInputInLockedDirectory", .fault = Fault::kNoWritePermission,
     .place = "data", .station = Station::kSorted, .program = "zaptwins",
     .args = {"data/calls.srt"}, .exit_code = 5,
     .message = "Runtime error 5 at rename dupes.du# to data/calls.srt",
     .kept = {"data/calls.srt"}},
    // q7ftool: the lists of a section are replaced whole, the deletion list only grows, and
    // no message goes before its deletion is recorded.
    {.name = "Q7ftoolOnFullDisk", .fault = Fault::kFullDisk, .place = "msys/files",
     .station = Station::kSections, .program = "q7ftool", .exit_code = 101,
     .message = "Runtime error 101 at write NEWS.lst", .kept = kSectionsKept},
    // The section list is rebuilt and takes the kept message; the deletion list cannot
    // grow, so the old message stays.
    {.name = "Q7ftoolDeletionListPastSizeLimit", .fault = Fault::kFileSizeLimit,
     .station = Station::kSections, .program = "q7ftool", .exit_code = 101,
     .message = "Runtime error 101 at write NEWS.del",
     .kept = {"msys/files/NEWS/NEWS.del", "msys/files/NEWS/msg001.dat",
              "msys/files/NEWS/msg002.dat", "msys/files/TECH/TECH.lst",
              "msys/files/TECH/TECH.del", "msys/files/TECH/msg001.dat"}},
    {.name = "Q7ftoolInLockedSection", .fault = Fault::kNoWritePermission,
     .place = "msys/files/NEWS", .station = Station::kSections, .program = "q7ftool",
     .exit_code = 5, .message = "Runtime error 5 at create NEWS.lst", .kept = kSectionsKept},
    // bullist makes its import file anew on every run; q7files its copies.
    {.name = "BullistOnFullDisk", .fault = Fault::kFullDisk, .place = "post",
     .station = Station::kBackups, .program = "bullist", .args = {"c:\\post\\import.txt"},
     .exit_code = 101, .message = "Runtime error 101 at write c:\\post\\import.txt",
     .kept = kBackupsKept},
    {.name = "BullistOnDevFull", .fault = Fault::kDevFull, .station = Station::kBackups,
     .program = "bullist", .args = {"/dev/full"}, .exit_code = 101,
     .message = "Runtime error 101 at write /dev/full", .kept = kBackupsKept},
    {.name = "BullistInLockedDirectory", .fault = Fault::kNoWritePermission, .place = "post",
     .station = Station::kBackups, .program = "bullist", .args = {"c:\\post\\import.txt"},
     .exit_code = 5, .message = "Runtime error 5 at create c:\\post\\import.txt",
     .kept = testkit::Plus(kBackupsKept, {"msys/a-import.txt"})},
    // A copy is written beside the earlier one of msg1001.dat and replaces it only whole:
    // it finds no room, or no right to be put there, and the earlier copy stays.
    {.name = "Q7filesOnFullDisk", .fault = Fault::kFullDisk, .place = "out",
     .station = Station::kBackups, .program = "q7files", .exit_code = 101,
     .message = "Runtime error 101 at write c:\\out\\msg1001.dat",
     .kept = testkit::Plus(kBackupsKept, {"out/msg0999.dat", "out/msg1001.dat"})},
    {.name = "Q7filesInLockedDirectory", .fault = Fault::kNoWritePermission, .place = "out",
     .station = Station::kBackups, .program = "q7files", .exit_code = 5,
     .message = "Runtime error 5 at create c:\\out\\msg1001.dat",
     .kept = testkit::Plus(kBackupsKept, {"out/msg0999.dat", "out/msg1001.dat"})},
    // z3k tells its own failures; an output that exists is replaced only when complete.
    {.name = "Z3kOnFullDisk", .fault = Fault::kFullDisk, .place = "out",
     .station = Station::kCodec, .program = "z3k", .args = {"E", "data.bin", "Y", "out"},
     .exit_code = 1, .message = "Z3K : Error Writing to \"OUT\\DATA.Z3K\"",
     .kept = {"data.bin", "out/DATA.Z3K"}},
    {.name = "Z3kPastSizeLimit", .fault = Fault::kFileSizeLimit, .station = Station::kCodec,
     .program = "z3k", .args = {"E", "data.bin", "Y", "out"}, .exit_code = 1,
     .message = "Z3K : Error Writing to \"OUT\\DATA.Z3K\"", .kept = {"data.bin", "out/DATA.Z3K"}},
    {.name = "Z3kInLockedDirectory", .fault = Fault::kNoWritePermission, .place = "out",
     .station = Station::kCodec, .program = "z3k", .args = {"E", "data.bin", "Y", "out"},
     .exit_code = 1, .message = "Z3K : Error creating \"OUT\\DATA.Z3K\"",
     .kept = {"data.bin", "out/DATA.Z3K"}},
};
// clang-format on

class WriteFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WriteFaultTest, ReportsTheFailureAndKeepsEveryFile) {
  const FaultCase& c = GetParam();
  testkit::ScratchDir scratch;
  const fs::path root = scratch / "station";
  fs::create_directories(root);
  std::unique_ptr<SmallDisk> disk;
  if (c.fault == Fault::kFullDisk) {
    if (!SmallDisk::Available())
      GTEST_SKIP() << "no right to mount a small disk here";
    disk = std::make_unique<SmallDisk>(root / c.place, 4 << 20);
  }
  if (c.fault == Fault::kNoWritePermission && !UnprivilegedRunsWork()) {
    GTEST_SKIP() << "the unprivileged user cannot run the built programs here";
  }
  ArrangeStation(c.station, root);
  const Tree before = ReadTree(root);

  // "{elsewhere}" in a parameter names a directory beside the station, away from its fault.
  const fs::path elsewhere = scratch / "elsewhere";
  fs::create_directories(elsewhere);
  std::vector<std::string> args = c.args;
  for (std::string& arg : args) {
    if (arg.starts_with("{elsewhere}"))
      arg = elsewhere.string() + arg.substr(11);
  }
  testkit::RunSpec run_spec{.program = c.program, .args = args, .cwd = root};
  run_spec.env = {{"DOS_ROOT", root.string()}};
  if (!c.keys.empty())
    run_spec.input = c.keys;
  switch (c.fault) {
    case Fault::kFullDisk:
      disk->Fill();
      break;
    case Fault::kFileSizeLimit:
      run_spec.file_size_limit = 1024;
      break;
    case Fault::kNoWritePermission:
      OpenToAll(scratch.path());
      fs::permissions(root / c.place,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      run_spec.run_as = UnprivilegedUser();
      break;
    case Fault::kDevFull:
      break;
  }
  testkit::RunResult result = testkit::Run(run_spec);
  if (c.fault == Fault::kNoWritePermission)
    fs::permissions(root / c.place, fs::perms::all);

  EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.out << result.err;
  const Tree after = ReadTree(root);
  for (const std::string& name : c.kept) {
    ASSERT_TRUE(before.contains(name)) << name;
    EXPECT_TRUE(after.contains(name) && after.at(name) == before.at(name)) << name << " changed";
  }
  EXPECT_EQ(DeadTemporaries(root), std::vector<std::string>{});
  if (c.also)
    c.also(root);
}

INSTANTIATE_TEST_SUITE_P(Programs, WriteFaultTest, ::testing::ValuesIn(kCases),
                         [](const auto& fault_case) { return fault_case.param.name; });

// A file that a run replaces whole may be a link to a device, such as /dev/null for a
// report nobody reads: the device is written into, never replaced by a plain file.
struct DeviceCase {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  std::string keys;
  std::string linked;  // the name that links to the device
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name;
}

class DeviceBehindALink : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceBehindALink, StaysADevice) {
  const DeviceCase& c = GetParam();
  testkit::ScratchDir scratch;
  const fs::path device = scratch / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no right to make a device node here";
  }
  const fs::path root = scratch / "station";
  LogStation(root);
  fs::remove(root / c.linked);
  fs::create_symlink(device, root / c.linked);
  testkit::RunSpec run_spec{.program = c.program, .args = c.args, .cwd = root};
  if (!c.keys.empty())
    run_spec.input = c.keys;
  testkit::RunResult result = testkit::Run(run_spec);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_TRUE(fs::is_character_file(device));
  EXPECT_EQ(DeadTemporaries(root), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeviceBehindALink,
    ::testing::Values(DeviceCase{"KwbReport", "kwb", {}, kKwbStart + kKwbReport, "kwb.dat"},
                      DeviceCase{"KqtrHistory", "kqtr", {"kqtr.rpt"}, "", "kqtrhist.qvx"},
                      DeviceCase{"ConhistHistory", "conhist", {"conhist.rpt"}, "", "mconhist.qvx"}),
    [](const auto& device_case) { return device_case.param.name; });

}  // namespace
}  // namespace faults
