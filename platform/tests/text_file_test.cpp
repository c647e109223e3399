/*
 * Checks the reading and writing of text files against real files, pipes and devices: lines cut at
 * a width, Ctrl-Z as the end of a file or as a character, and replacement files that take the old
 * file's place only at commit. The tests put bytes through a reader or writer in scratch
 * directories and compare lines, bytes or error numbers. Failures arrive in two ways, as a thrown
 * RunTimeError or as a false result with the error kept in the object. Writers buffer, so with
 * short texts a full disk shows at close or commit, not at the write.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/file_names.h"
#include "platform/file_writer.h"
#include "platform/open_directory.h"
#include "platform/replacement_file.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

// One file and what must come out of it; `width` is the most bytes a line may give, and the rest
// of that line is dropped.
struct ReadCase {
  const char* name;
  std::string bytes;
  size_t width;
  std::vector<std::string> lines;  // what ReadLine gives until AtEnd
};

// GoogleTest finds this overload by the type of its argument and prints the case by its name
// instead of its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class TextReaderEdges : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextReaderEdges, ReadsLinesUntilEnd) {
  const ReadCase& c = GetParam();
  testkit::ScratchDir scratch;
  testkit::WriteFile(scratch / "f.txt", c.bytes);
  auto reader = platform::TextReader::OpenOrThrow((scratch / "f.txt").string());
  // The bound of 20 is above the line count of each case, so a reader that never reaches its end
  // fails the comparison instead of looping for ever.
  std::vector<std::string> lines;
  while (!reader.AtEnd() && lines.size() < 20) lines.push_back(reader.ReadLine(c.width));
  EXPECT_EQ(lines, c.lines);
  // Reading past the end gives empty lines.
  EXPECT_EQ(reader.ReadLine(c.width), "");
  EXPECT_TRUE(reader.AtEnd());

  // Lines read as views are the same lines.
  reader.Rewind();
  // The caller lends `straddling` to the reader and has to keep it alive while a view is in use;
  // emplace_back copies each view before the next read.
  std::string straddling;
  std::vector<std::string> viewed;
  while (!reader.AtEnd() && viewed.size() < 20) {
    viewed.emplace_back(reader.ReadLineView(straddling, c.width));
  }
  EXPECT_EQ(viewed, c.lines);
}

// A line end closes a line and does not open another: "A\r\n\r\n" gives "A" and "" and no third
// line. With width 3, "abcdefgh" gives "abc", and the next read starts at "xy", not at "defgh".
// The literal is split after \x1a because the hex escape would take the following "e" as one more
// digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextReaderEdges,
    ::testing::Values(ReadCase{"CrLf", "one\r\ntwo\r\n", 255, {"one", "two"}},
                      ReadCase{"Lf", "one\ntwo\n", 255, {"one", "two"}},
                      ReadCase{"LastLineWithoutEnd", "one\r\ntwo", 255, {"one", "two"}},
                      ReadCase{"TrailingEmptyLine", "A\r\n\r\n", 255, {"A", ""}},
                      ReadCase{"CtrlZEndsFile", "one\r\n\x1atwo\r\n", 255, {"one"}},
                      ReadCase{"CtrlZInsideLine",
                               "on\x1a"
                               "e\r\n",
                               255,
                               {"on"}},
                      ReadCase{"EmptyFile", "", 255, {}}, ReadCase{"OnlyCtrlZ", "\x1a", 255, {}},
                      ReadCase{"LongLineCut", "abcdefgh\r\nxy\r\n", 3, {"abc", "xy"}},
                      ReadCase{"CutAtCr", "abc\r\nxy\r\n", 3, {"abc", "xy"}},
                      ReadCase{"LoneCrKept", "a\rb\r\n", 255, {"a\rb"}},
                      ReadCase{"EmptyLines", "\r\n\r\n\r\n", 255, {"", "", ""}}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(TextReader, LongLineAcrossBufferRefills) {
  testkit::ScratchDir scratch;
  // 300000 bytes are more than two blocks of 131072, so the line end that ReadLine has to skip to
  // lies in the third block, far beyond the 255 bytes it returns by default.
  std::string big(300000, 'x');
  testkit::WriteFile(scratch / "f.txt", big + "\r\nnext\r\n");
  auto reader = platform::TextReader::OpenOrThrow((scratch / "f.txt").string());
  EXPECT_EQ(reader.ReadLine(), std::string(255, 'x'));
  EXPECT_EQ(reader.ReadLine(), "next");
  EXPECT_TRUE(reader.AtEnd());
  // The reader is at its end by now, so Rewind has to clear that state as well as go back to the
  // first byte.
  reader.Rewind();
  EXPECT_EQ(reader.ReadLine(4), "xxxx");
}

// A file that is consumed or rewritten is read whole: long lines, and a Ctrl-Z inside the
// text as a character; only Ctrl-Zs with nothing after them are the end mark, also where
// they straddle two blocks of the reader (131072 bytes).
TEST(TextReader, KeepsEveryByteForARewrite) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    bool ctrl_z_inside;
  };
  const size_t block = 1 << 17;
  // 131069 bytes of x leave room for three Ctrl-Zs in the first block; the other three of the six
  // open the second.
  const std::string x(block - 3, 'x');
  const std::string z3(3, '\x1a');
  // In the last case the Ctrl-Zs fill the first block and 68928 bytes of the next before "z" shows
  // that they were text, so the reader cannot judge them by one block alone.
  const Case cases[] = {
      {"InsideLine",
       "a\x1a"
       "b\r\nc\r\n\x1a",
       {"a\x1a"
        "b",
        "c"},
       true},
      {"EndMarkOnly", "a\r\n\x1a\x1a", {"a"}, false},
      {"LongLine", std::string(300000, 'l') + "\r\nn", {std::string(300000, 'l'), "n"}, false},
      {"AcrossBlocksThenText", x + z3 + z3 + "y\r\n", {x + z3 + z3 + "y"}, true},
      {"AcrossBlocksAtTheEnd", x + z3 + z3, {x}, false},
      {"MoreThanABlockOfThem",
       std::string(200000, '\x1a') + "z",
       {std::string(200000, '\x1a') + "z"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScratchDir scratch;
    testkit::WriteFile(scratch / "f.txt", c.bytes);
    auto reader = platform::TextReader::OpenOrThrow((scratch / "f.txt").string());
    reader.KeepCtrlZInside();
    std::vector<std::string> lines;
    while (!reader.AtEnd() && lines.size() < 5) {
      lines.push_back(reader.ReadLine(platform::kWholeLine));
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.CtrlZInside(), c.ctrl_z_inside);
    // The choice to keep Ctrl-Zs outlives Rewind: in the first case the view must again give the
    // whole line with its Ctrl-Z.
    reader.Rewind();
    std::string straddling;
    EXPECT_EQ(reader.ReadLineView(straddling, platform::kWholeLine), c.lines.front());
  }
}

// A list that is missing is created with its first content; one that cannot be opened, or
// a link that leads nowhere, is never created anew.
// The size is the file's whole length, whatever a Ctrl-Z or the block size makes of its
// lines; a reader that is not open has none.
TEST(TextReader, TellsTheSize) {
  const size_t block = platform::TextReader::kBlockSize;
  // The second text ends for line reading at its Ctrl-Z, after 10 bytes, yet its size is 15.
  const std::string cases[] = {"head\r\nbody\rmore\n", "head\r\nbody\x1atail",
                               "head\r\n" + std::string(block, 'r') + "b\x1a\r\nc", ""};
  for (const std::string& bytes : cases) {
    testkit::ScratchDir scratch;
    testkit::WriteFile(scratch / "f.txt", bytes);
    auto reader = platform::TextReader::OpenOrThrow((scratch / "f.txt").string());
    EXPECT_EQ(reader.Size(), bytes.size());
  }
  platform::TextReader closed;
  EXPECT_EQ(closed.Size(), 0u);
}

TEST(TextReader, OpenOrCreateCreatesOnlyWhatIsMissing) {
  testkit::ScratchDir scratch;
  bool created = false;
  auto fresh = platform::TextReader::OpenOrCreate((scratch / "new.lst").string(), "\r\n", &created);
  EXPECT_TRUE(created);
  EXPECT_EQ(testkit::ReadFile(scratch / "new.lst"), "\r\n");
  // This call offers other content, so the unchanged "\r\n" proves that an existing file is only
  // opened. It also has to set `created`, which is still true from the first call.
  auto again = platform::TextReader::OpenOrCreate((scratch / "new.lst").string(), "x", &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(testkit::ReadFile(scratch / "new.lst"), "\r\n");

  // The relative target lies inside the scratch directory, so a folder made by following the link
  // would show in the last check.
  fs::create_symlink("elsewhere/none", scratch / "dangling.lst");
  try {
    platform::TextReader::OpenOrCreate((scratch / "dangling.lst").string());
    ADD_FAILURE() << "opened a link that leads nowhere";
  } catch (const platform::RunTimeError& error) {
    EXPECT_EQ(error.number, platform::kFileNotFound);
  }
  EXPECT_FALSE(fs::exists(scratch / "elsewhere"));
}

TEST(TextReader, ReadsPlainFilesOfWholeBuffersAndPipesToTheirEnds) {
  testkit::ScratchDir scratch;
  // 2048 lines of 128 bytes: exactly two buffers, so no read comes up short.
  std::string line(126, 'x');
  std::string text;
  // 2048 * 128 = 262144 bytes, two blocks of 131072. The end shows only when a further read gives
  // nothing, and that must not count as one more, empty line.
  for (int i = 0; i < 2048; ++i) text += line + "\r\n";
  testkit::WriteFile(scratch / "even.txt", text);
  auto even = platform::TextReader::OpenOrThrow((scratch / "even.txt").string());
  int lines = 0;
  for (; !even.AtEnd(); ++lines) EXPECT_EQ(even.ReadLine(), line);
  EXPECT_EQ(lines, 2048);

  // A pipe may give less than was asked for long before its end.
  fs::path fifo = scratch / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for writing waits until someone opens it for reading, so the writer needs a
  // thread of its own. The flush and the pause send "first" ahead alone; a reader that takes a
  // short read for the end would lose "second".
  std::thread writer([&fifo] {
    std::FILE* out = std::fopen(fifo.c_str(), "w");
    std::fputs("first\r\n", out);
    std::fflush(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::fputs("second\r\n", out);
    std::fclose(out);
  });
  auto piped = platform::TextReader::OpenOrThrow(fifo.string());
  std::vector<std::string> got;
  while (!piped.AtEnd()) got.push_back(piped.ReadLine());
  writer.join();
  EXPECT_EQ(got, (std::vector<std::string>{"first", "second"}));
}

TEST(TextReader, OpensANameInAHeldDirectory) {
  testkit::ScratchDir scratch;
  fs::create_directories(scratch / "MSG1" / "SUB");
  testkit::WriteFile(scratch / "MSG1" / "Msg01.dat", "one\r\ntwo\r\n");
  platform::OpenDirectory dir(scratch / "MSG1");
  ASSERT_TRUE(dir.IsOpen());
  platform::TextReader reader;
  ASSERT_TRUE(reader.OpenIn(dir, "Msg01.dat"));
  EXPECT_EQ(reader.ReadLine(), "one");
  EXPECT_EQ(reader.ReadLine(), "two");
  EXPECT_TRUE(reader.AtEnd());
  // The name is taken as it stands, and reports give the whole path.
  EXPECT_FALSE(reader.OpenIn(dir, "MSG01.DAT"));
  EXPECT_EQ(reader.error(), ENOENT);
  EXPECT_EQ(reader.name(), (scratch / "MSG1" / "MSG01.DAT").string());
  EXPECT_FALSE(reader.OpenIn(dir, "SUB"));  // a directory is no file
  // Linux lets a directory be opened for reading, so this refusal needs a look at the kind of
  // file.
  EXPECT_EQ(reader.error(), EACCES);
  EXPECT_FALSE(platform::OpenDirectory(scratch / "none").IsOpen());
}

// A file opened for its start reads the lines that OpenIn reads, in small blocks: lines
// across the start block's end, a line longer than it, a file without a last line end and
// a Ctrl-Z; a directory at the name is refused at the first read as OpenIn refuses it.
TEST(TextReader, OpenedForItsStartReadsTheSameLines) {
  // The second text puts its CR on the last byte of the start block and its LF on the first byte
  // of the next: block - 1 bytes of a, then the line end.
  const size_t block = platform::TextReader::kStartBlockSize;
  const std::string texts[] = {
      "one\r\ntwo\r\n",
      std::string(block - 1, 'a') + "\r\n" + std::string(300, 'b') + "\r\nc",
      std::string(3 * block, 'a') + "\nheader\n" + std::string(block, 'r'),
      "first\r\nhead\x1ar\r\nnever\r\n",
      std::string(300 * block, 'l') + "\r\nheader\r\n",  // past the usual block size
      "",
  };
  testkit::ScratchDir scratch;
  fs::create_directories(scratch / "MSG1" / "SUB");
  platform::OpenDirectory dir(scratch / "MSG1");
  ASSERT_TRUE(dir.IsOpen());
  // Both readers are used again for each text, so an open has to drop the position and the end
  // state left by the text before.
  platform::TextReader whole;
  platform::TextReader start;
  for (const std::string& text : texts) {
    testkit::WriteFile(scratch / "MSG1" / "MSG01.DAT", text);
    ASSERT_TRUE(whole.OpenIn(dir, "MSG01.DAT"));
    ASSERT_TRUE(start.OpenStartIn(dir, "MSG01.DAT"));
    // `whole` leads the loop: `start` must not end earlier, must give the same lines, and must be
    // at its end when the loop is over.
    while (!whole.AtEnd()) {
      EXPECT_FALSE(start.AtEnd());
      EXPECT_EQ(start.ReadLine(), whole.ReadLine());
    }
    EXPECT_TRUE(start.AtEnd());
  }
  EXPECT_FALSE(start.OpenStartIn(dir, "MSG02.DAT"));
  EXPECT_EQ(start.error(), ENOENT);
  // Here the open succeeds, and the directory is found out only by the read, whose error still
  // names the open as its place.
  ASSERT_TRUE(start.OpenStartIn(dir, "SUB"));
  try {
    start.ReadLine();
    ADD_FAILURE() << "a directory was read as a file";
  } catch (const platform::RunTimeError& error) {
    EXPECT_EQ(error.number, platform::kAccessDenied);
    EXPECT_EQ(error.place, "open " + (scratch / "MSG1" / "SUB").string());
  }
}

TEST(TextReader, NumbersAsHistoryFilesHoldThem) {
  testkit::ScratchDir scratch;
  testkit::WriteFile(scratch / "h.txt", "stamp\r\n1 22 -3 \r\n  \r\n 4 \r\nrest\r\n");
  auto reader = platform::TextReader::OpenOrThrow((scratch / "h.txt").string());
  EXPECT_EQ(reader.ReadLine(24), "stamp");
  EXPECT_EQ(reader.ReadNumber(), 1);
  EXPECT_EQ(reader.ReadNumber(), 22);
  EXPECT_EQ(reader.ReadNumber(), -3);
  // The reads stop behind -3, so SkipLine has only the trailing blank and the line end to drop.
  // ReadNumber then passes over the blank line by itself to reach 4.
  reader.SkipLine();
  EXPECT_EQ(reader.ReadNumber(), 4);  // blank lines are passed over
  reader.SkipLine();
  try {
    // "rest" gives error 106 and is used up by the failed read: the next call finds only the end
    // and gives 0 instead of failing again.
    reader.ReadNumber();
    FAIL() << "text read as a number";
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.number, 106);
  }
  EXPECT_EQ(reader.ReadNumber(), 0);  // at the end of the file
}

TEST(TextReader, MissingFileReportsError2AndMissingDirectory3) {
  testkit::ScratchDir scratch;
  try {
    platform::TextReader::OpenOrThrow((scratch / "none.log").string());
    // FAIL records the failure and returns from the test without throwing, so the catch sees only
    // what the reader threw.
    FAIL();
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.number, 2);
  }
  try {
    platform::TextReader::OpenOrThrow((scratch / "nodir" / "none.log").string());
    FAIL();
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.number, 3);
  }
}

TEST(FileWriter, WritesCrLfAndReportsAFullDisk) {
  testkit::ScratchDir scratch;
  auto writer = platform::FileWriter::CreateOrThrow((scratch / "o.txt").string());
  writer.WriteLine("a");
  writer.WriteLine();
  writer.Close();
  EXPECT_EQ(testkit::ReadFile(scratch / "o.txt"), "a\r\n\r\n");

  // /dev/full opens like a file, but a write to it fails with ENOSPC. The short line waits in the
  // buffer, so the error comes out of Close.
  auto full = platform::FileWriter::CreateOrThrow("/dev/full");
  full.WriteLine("x");
  try {
    full.Close();
    FAIL();
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.number, 101);
  }
}

// The forms for a program that reports a failure itself fail where the others throw, and
// keep the error that the others would have thrown.
TEST(FileWriter, CheckedFormsReturnTheFailureThatTheOthersThrow) {
  platform::FileWriter full;
  ASSERT_TRUE(full.Open("/dev/full", platform::FileWriter::Mode::kCreate));
  EXPECT_TRUE(full.TryWrite("x"));  // still in the buffer
  EXPECT_FALSE(full.TryClose());
  EXPECT_EQ(full.error(), ENOSPC);
  // The writer counts as closed even though the close failed, so the next write fails for a new
  // reason. That later failure is the one thrown: 103 for a write without an open file, not the
  // 101 of the full device.
  EXPECT_FALSE(full.IsOpen());
  EXPECT_FALSE(full.TryWrite("x"));
  try {
    full.ThrowFailure();
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.number, 103);
  }

  testkit::ScratchDir scratch;
  const std::string nowhere = (scratch / "nodir" / "h.qvx").string();
  platform::ReplacementFile checked;
  // The same path goes through both forms: Open returns false where the constructor throws 3 for
  // the missing directory.
  EXPECT_FALSE(checked.Open(nowhere));
  try {
    platform::ReplacementFile thrown(nowhere);
    FAIL();
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.number, 3);
  }
  platform::ReplacementFile replacement;
  ASSERT_TRUE(replacement.Open((scratch / "h.qvx").string()));
  EXPECT_TRUE(replacement.writer().TryWrite("new"));
  EXPECT_TRUE(replacement.TryCommit());
  EXPECT_EQ(testkit::ReadFile(scratch / "h.qvx"), "new");
}

TEST(FileWriter, OverwriteLeavesExactlyTheNewContent) {
  testkit::ScratchDir scratch;
  // The new content is 5 bytes. The old sizes are no file at all, 1 byte and 5000 bytes, so the
  // file has to be created, lengthened and cut in turn.
  for (const std::string& old : {std::string(), std::string("x"), std::string(5000, 'o')}) {
    fs::path path = scratch / "copy.txt";
    fs::remove(path);
    if (!old.empty())
      testkit::WriteFile(path, old);
    platform::FileWriter writer;
    ASSERT_TRUE(writer.Open(path.string(), platform::FileWriter::Mode::kOverwrite));
    writer.WriteLine("new");
    writer.Close();
    EXPECT_EQ(testkit::ReadFile(path), "new\r\n") << old.size() << " bytes before";
  }
  // Left without Close (the run ends on another error): what was written stays, and no
  // tail of the old content behind it.
  testkit::WriteFile(scratch / "left.txt", std::string(5000, 'o'));
  {
    // The destructor at the end of the block has to write out the buffer and cut the file from
    // 5000 bytes to the 6 of "part\r\n".
    platform::FileWriter writer;
    ASSERT_TRUE(
        writer.Open((scratch / "left.txt").string(), platform::FileWriter::Mode::kOverwrite));
    writer.WriteLine("part");
  }
  EXPECT_EQ(testkit::ReadFile(scratch / "left.txt"), "part\r\n");
  // A device cannot be cut; it is simply written.
  platform::FileWriter null;
  ASSERT_TRUE(null.Open("/dev/null", platform::FileWriter::Mode::kOverwrite));
  null.WriteLine("gone");
  EXPECT_NO_THROW(null.Close());
}

TEST(ReplacementFile, OldFileStaysUntilCommit) {
  testkit::ScratchDir scratch;
  fs::path target = scratch / "hist.qvx";
  testkit::WriteFile(target, "old\r\n");
  // The replacement is a new file, and the last check wants the old file's mode on it: 0640, read
  // and write for the owner, read for the group.
  chmod(target.c_str(), 0640);
  {
    platform::ReplacementFile replacement(target.string());
    replacement.WriteLine("new");
    EXPECT_EQ(testkit::ReadFile(target), "old\r\n");
    // Dropped without commit: the old file stays and no temporary is left.
  }
  EXPECT_EQ(testkit::ReadFile(target), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);

  platform::ReplacementFile replacement(target.string());
  replacement.WriteLine("new");
  replacement.Commit();
  EXPECT_EQ(testkit::ReadFile(target), "new\r\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ReplacementFile, ReplacesTheFileBehindALinkAndClearsStaleTemporaries) {
  testkit::ScratchDir scratch;
  testkit::WriteFile(scratch / "real.qvx", "old\r\n");
  fs::create_symlink(scratch / "real.qvx", scratch / "link.qvx");
  // The stale name is built from the real file's name, not the link's, so it is found only if the
  // link is followed before temporaries are looked for.
  testkit::WriteFile(scratch / ".real.qvx.999999999.tmp", "left by a killed run");
  platform::ReplacementFile replacement((scratch / "link.qvx").string());
  replacement.WriteLine("new");
  replacement.Commit();
  // A rename onto the link's own name would have put a plain file there and left real.qvx with the
  // old text.
  EXPECT_TRUE(fs::is_symlink(scratch / "link.qvx"));
  EXPECT_EQ(testkit::ReadFile(scratch / "real.qvx"), "new\r\n");
  EXPECT_FALSE(testkit::Exists(scratch / ".real.qvx.999999999.tmp"));
}

TEST(ReplacementFile, CommitInOrderPutsBothInPlaceOrNeitherWhenTheSecondCannotBeWritten) {
  testkit::ScratchDir scratch;
  fs::create_directories(scratch / "out");
  testkit::WriteFile(scratch / "hist.qvx", "old history\r\n");
  testkit::WriteFile(scratch / "out" / "report.txt", "old report\r\n");
  auto files_in = [](const fs::path& dir) {
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  };
  {
    // The order matters: the history comes first and the full device second. Both short lines are
    // still buffered, so the error comes up inside CommitInOrder, which must have the second file
    // written out before it puts the first in place.
    platform::ReplacementFile history((scratch / "hist.qvx").string());
    platform::ReplacementFile full("/dev/full");
    history.WriteLine("new history");
    full.WriteLine("a report nobody can keep");
    EXPECT_THROW(platform::ReplacementFile::CommitInOrder(history, full), platform::RunTimeError);
  }
  EXPECT_EQ(testkit::ReadFile(scratch / "hist.qvx"), "old history\r\n");
  // Counted after the block, when both destructors have run; the count does not go into
  // subdirectories.
  EXPECT_EQ(files_in(scratch.path()), 2);  // the history and out/, no temporary

  platform::ReplacementFile history((scratch / "hist.qvx").string());
  platform::ReplacementFile report((scratch / "out" / "report.txt").string());
  history.WriteLine("new history");
  report.WriteLine("new report");
  platform::ReplacementFile::CommitInOrder(history, report);
  EXPECT_EQ(testkit::ReadFile(scratch / "hist.qvx"), "new history\r\n");
  EXPECT_EQ(testkit::ReadFile(scratch / "out" / "report.txt"), "new report\r\n");
  EXPECT_EQ(files_in(scratch.path()), 2);
  EXPECT_EQ(files_in(scratch / "out"), 1);
}

TEST(MoveOver, ADeviceBehindTheNameStaysADevice) {
  testkit::ScratchDir scratch;
  // A private null device, so that a fault cannot touch the real /dev/null.
  if (::mknod((scratch / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    // Making a device node takes a right that ordinary users lack.
    GTEST_SKIP() << "cannot make a device node here";
  }
  fs::create_symlink(scratch / "null", scratch / "list");
  testkit::WriteFile(scratch / "new", "lines\r\n");
  // A plain rename would replace the link, or the device behind it, with a regular file. Both must
  // stay, while the source goes as after any move.
  platform::MoveOver((scratch / "new").string(), (scratch / "list").string());
  EXPECT_TRUE(fs::is_character_file(scratch / "null"));
  EXPECT_TRUE(fs::is_symlink(scratch / "list"));
  EXPECT_FALSE(testkit::Exists(scratch / "new"));
}

TEST(FileNames, EraseReportsMissing) {
  testkit::ScratchDir scratch;
  try {
    // Erasing a name that is not there is an error, not a quiet success, with the same number 2 as
    // opening a missing file.
    platform::EraseFile((scratch / "a").string());
    FAIL();
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.number, 2);
  }
}

}  // namespace
