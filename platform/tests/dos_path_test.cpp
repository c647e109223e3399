#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

// Runs each test with DOS_ROOT at a scratch tree and the current directory inside it.
class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    // The system reports the current directory with links resolved, so the root is resolved too;
    // otherwise equal places could compare as different paths.
    root_ = fs::canonical(scratch_.path());
    fs::create_directories(root_ / "msys" / "Mail.Bak");
    fs::create_directories(root_ / "work");
    testkit::WriteFile(root_ / "msys" / "MSYS.LOG", "x\r\n");
    setenv("DOS_ROOT", root_.c_str(), 1);
    unsetenv("DOS_DRIVE_D");
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    unsetenv("DOS_ROOT");
    unsetenv("DOS_DRIVE_D");
  }

  testkit::ScratchDir scratch_;
  fs::path root_;
  fs::path old_cwd_;
};

TEST_F(DosPathTest, MapsDosPathsOntoTheTree) {
  struct Case {
    const char* dos;
    fs::path expected;
  };
  // The current directory is \work: in ..\..\..\x the first .. reaches the root and the other two
  // stay there, giving x under the root. In \MSYS\NEWDIR\Sub the existing msys is found, while the
  // missing parts keep their capitals.
  const Case cases[] = {
      {"\\msys\\mail.bak", root_ / "msys" / "Mail.Bak"},      // case-insensitive lookup
      {"c:\\msys\\mail.bak\\", root_ / "msys" / "Mail.Bak"},  // drive, trailing separator
      {"C:/MSYS/msys.log", root_ / "msys" / "MSYS.LOG"},      // forward slashes
      {"\\msys\\new.dat", root_ / "msys" / "new.dat"},        // new name as written
      {"\\MSYS\\NEWDIR\\Sub", root_ / "msys" / "NEWDIR" / "Sub"},
      {"msys.log", root_ / "work" / "msys.log"},  // relative to the current dir
      {"..\\msys\\MSYS.log", root_ / "msys" / "MSYS.LOG"},
      {"\\..\\..\\msys", root_ / "msys"},  // ".." stops at the root
      {"..\\..\\..\\x", root_ / "x"},
      {"/etc/hostname", fs::path("/etc/hostname")},  // Linux paths unchanged
  };
  for (const Case& c : cases) {
    auto host = platform::HostPath(c.dos);
    ASSERT_TRUE(host.has_value()) << c.dos;
    EXPECT_EQ(host->lexically_normal(), c.expected.lexically_normal()) << c.dos;
  }
}

// A directory listed once finds each name where HostPath finds it.
TEST_F(DosPathTest, NamesOfADirectoryListedOnceAreFoundAsHostPathFindsThem) {
  testkit::WriteFile(root_ / "msys" / "Msys.Log", "y\r\n");
  platform::DirectoryNames names("\\MSYS\\");
  ASSERT_TRUE(names.ok());
  for (const char* name : {"MSYS.LOG", "msys.log", "Msys.Log", "mail.bak", "new.dat"}) {
    EXPECT_EQ(names.PathOf(name), platform::HostPath(std::string("\\msys\\") + name)) << name;
  }
  EXPECT_EQ(names.PathOf("msys.log"), root_ / "msys" / "MSYS.LOG");  // the first in name order
  EXPECT_FALSE(platform::DirectoryNames("\\none\\").ok());
}

// A name found once is found again without a listing, but never after its entry has gone,
// and a name not found is looked for again.
TEST_F(DosPathTest, LookupsAgainSeeTheDirectoryAsItIsNow) {
  testkit::WriteFile(root_ / "work" / "data.bin", "1");
  EXPECT_EQ(platform::HostPath("DATA.BIN"), root_ / "work" / "data.bin");
  fs::rename(root_ / "work" / "data.bin", root_ / "work" / "Data.Bin");
  EXPECT_EQ(platform::HostPath("DATA.BIN"), root_ / "work" / "Data.Bin");
  EXPECT_EQ(platform::HostPath("NEW.Z3K"), root_ / "work" / "NEW.Z3K");  // as written
  testkit::WriteFile(root_ / "work" / "new.z3k", "2");
  EXPECT_EQ(platform::HostPath("NEW.Z3K"), root_ / "work" / "new.z3k");
}

TEST_F(DosPathTest, DriveWithoutRootIsNotFound) {
  // SetUp cleared DOS_DRIVE_D, and DOS_ROOT does not stand in for another drive.
  EXPECT_FALSE(platform::HostPath("D:\\OUT").has_value());
  setenv("DOS_DRIVE_D", (root_ / "msys").c_str(), 1);
  auto host = platform::HostPath("d:\\mail.bak");
  ASSERT_TRUE(host.has_value());
  EXPECT_EQ(*host, root_ / "msys" / "Mail.Bak");
}

TEST_F(DosPathTest, CurrentDirectoryAsDosShowsIt) {
  EXPECT_EQ(platform::CurrentDosDir(), "C:\\work");
  ASSERT_TRUE(platform::ChangeDir("\\"));
  EXPECT_EQ(platform::CurrentDosDir(), "C:\\");
  ASSERT_TRUE(platform::ChangeDir("\\MSYS\\MAIL.BAK"));
  // The answer has the spelling on disk, not the capitals passed to ChangeDir.
  EXPECT_EQ(platform::CurrentDosDir(), "C:\\msys\\Mail.Bak");
  EXPECT_FALSE(platform::ChangeDir("\\nowhere"));
  // This path exists but is a file, so it is refused like a missing one.
  EXPECT_FALSE(platform::ChangeDir("\\msys\\msys.log"));
}

TEST(DosPathNames, BaseName) {
  EXPECT_EQ(platform::BaseName("C:\\DATA\\PROG.EXE"), "PROG.EXE");
  EXPECT_EQ(platform::BaseName("a:prog"), "prog");
  EXPECT_EQ(platform::BaseName("/tmp/x.y"), "x.y");
  EXPECT_EQ(platform::BaseName("plain"), "plain");
}

}  // namespace
