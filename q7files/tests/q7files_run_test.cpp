// Whole runs of the extractor on scratch trees under DOS_ROOT.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/message_header.h"
#include "common/sign_off.h"
#include "faults/fault_kit.h"
#include "platform/cp437.h"
#include "q7files/extract_run.h"
#include "q7files/match.h"
#include "testkit/testkit.h"

namespace q7files {
namespace {

namespace fs = std::filesystem;

// The two headers differ in type, addressee and sender, so one selection line can pick either
// message alone. The private one also has "Modem" in its title, which a TEXT criterion finds
// because the header line is one of the stored lines.
const std::string kBulletin = "815 B$ 230 ALL    QK1AB  QK0BBB 0312 Antenna for sale";
const std::string kPrivate = "816 P  120 SYSOP  QK7T   QK0BBB 0312 Modem question";

// The number in each line shows where in the text a copy was cut.
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("text " + std::to_string(i));
  return lines;
}

// The file has three lines more than `text`. A copy leaves out "line one", so in it the header is
// at index 0, "line three" at 1 and the first text line at 2, unless forwarding lines were
// dropped. The tests below rely on that index 2.
std::vector<std::string> MessageLines(const std::string& header,
                                      const std::vector<std::string>& text) {
  std::vector<std::string> lines = {"line one", header, "line three"};
  lines.insert(lines.end(), text.begin(), text.end());
  return lines;
}

// Gives each test its own tree, which the program sees as its DOS drive: c:\msys is `root_`/msys.
// A test places messages and a control file, runs the real program as a separate process and then
// looks at the exit code, the console output and the files left in the tree.
class ExtractRunTest : public ::testing::Test {
 protected:
  ExtractRunTest() {
    fs::create_directories(root_ / "msys/mail.bak");
    // The copy directory has to be there before the run: a copy into a missing one ends the
    // program with run-time error 3.
    fs::create_directories(root_ / "msys/files/sale");
    fs::create_directories(root_ / "work");
  }

  fs::path Backup(const std::string& relative) { return root_ / "msys/mail.bak" / relative; }

  // `relative` starts at the backup directory, and its parent is made as needed, so naming
  // "MSG1/A.MSG" is enough to get the directory MSG1.
  void Message(const std::string& relative, const std::string& header,
               const std::vector<std::string>& text = {}) {
    fs::create_directories(Backup(relative).parent_path());
    testkit::WriteFile(Backup(relative), testkit::DosText(MessageLines(header, text)));
  }

  // The selection lines, followed by the empty line that is read but never used.
  void Control(std::vector<std::string> lines) {
    lines.push_back("");
    testkit::WriteFile(root_ / "work/q7files.dat", testkit::DosText(lines));
  }

  // The program looks for its control file in the current directory, hence the run in "work",
  // where Control writes it.
  testkit::RunResult Extract() {
    return testkit::Run(
        {.program = "q7files", .cwd = root_ / "work", .env = {{"DOS_ROOT", root_.string()}}});
  }

  // `relative` starts at the root of the tree here, not at the backup directory as in Backup and
  // Message.
  std::vector<std::string> Copy(const std::string& relative) {
    return testkit::DosLines(testkit::ReadFile(root_ / relative));
  }

  // The console lines after the credits notice.
  static std::vector<std::string> AfterCredits(const testkit::RunResult& result) {
    // An EXPECT and not an ASSERT, because GoogleTest's fatal assertions work only in functions
    // that return void.
    EXPECT_TRUE(result.out.starts_with(kCredits.front())) << result.out;
    return result.OutLinesAfter(kCredits.size());
  }

  // Must stay ahead of `root_`, which is initialised from it: members are initialised in the order
  // of their declaration.
  testkit::ScratchDir scratch_;
  fs::path root_ = scratch_.path();
};

TEST_F(ExtractRunTest, CopiesHoldTheStoredLines) {
  // Wider than the 90 characters that a stored line keeps.
  std::string wide(120, 'w');
  Message("MSG1/SHORT.MSG", kBulletin);
  Message("MSG1/LONG.MSG", kBulletin, Numbered(997));  // 1000 lines
  // Header, line three and 398 text lines make exactly 400 stored lines. The notice still takes
  // the place of the last one, "text 398", although nothing follows it in the file.
  Message("MSG2/EXACT.MSG", kBulletin, Numbered(398));
  Message("MSG2/FWD.MSG", kBulletin, {"R:920312/0945z @:QK0BBB", "Hello", "R:quoted", "bye"});
  Message("MSG2/WIDE.MSG", kBulletin, {wide, "two", "three"});
  // Without a PATH the copies go to the default, \msys\mail.bak itself, beside the directories
  // they were read from.
  Control({""});  // one blank selection line: every message, under its own name
  testkit::RunResult result = Extract();
  ASSERT_EQ(result.exit_code, 0) << result.out;

  // The message ends at line three. The reader still stores three more lines, all empty, which
  // gives the minimum of five.
  EXPECT_EQ(Copy("msys/mail.bak/SHORT.MSG"),
            (std::vector<std::string>{kBulletin, "line three", "", "", ""}));
  std::vector<std::string> long_copy = Copy("msys/mail.bak/LONG.MSG");
  ASSERT_EQ(long_copy.size(), 400u);
  // Index 0 is the header and 1 is line three, so index n holds "text n-1". After 399 stored lines
  // the notice fills the last place.
  EXPECT_EQ(long_copy[398], "text 397");
  EXPECT_EQ(long_copy[399], "File truncated at 400 lines");
  std::vector<std::string> exact = Copy("msys/mail.bak/EXACT.MSG");
  ASSERT_EQ(exact.size(), 400u);
  EXPECT_EQ(exact[399], "File truncated at 400 lines");
  // Only the forwarding line directly after line three is dropped; "R:quoted" stays because
  // "Hello" comes before it.
  EXPECT_EQ(Copy("msys/mail.bak/FWD.MSG"),
            (std::vector<std::string>{kBulletin, "line three", "Hello", "R:quoted", "bye"}));
  EXPECT_EQ(
      Copy("msys/mail.bak/WIDE.MSG"),
      (std::vector<std::string>{kBulletin, "line three", wide.substr(0, 90), "two", "three"}));
  // Copies end with CR LF after their last line.
  EXPECT_TRUE(testkit::ReadFile(root_ / "msys/mail.bak/SHORT.MSG").ends_with("\r\n\r\n"));

  // The directories are announced, but no match is reported, since a blank selection line is met
  // silently.
  EXPECT_EQ(AfterCredits(result), (std::vector<std::string>{
                                      "********************************************** cd"
                                      "\\MSYS\\MAIL.BAK\\MSG1",
                                      "********************************************** cd"
                                      "\\MSYS\\MAIL.BAK\\MSG2",
                                      "********************************************** cd"
                                      "\\MSYS\\MAIL.BAK\\",
                                      std::string(common::kSignOff),
                                  }));
}

TEST_F(ExtractRunTest, ReportsPartialMatchesAndTheFirstFullMatchDecides) {
  Message("MSG1/MSG00815.DAT", kBulletin, {"modem one", "two", "MODEM three", "Modem", "modem"});
  Message("MSG1/MSG00816.DAT", kPrivate);
  // For the bulletin the first line meets TYPE only, as it is addressed to ALL, and the second
  // meets all it asks for. If the third were tried as well, the type would be reported twice, and
  // a copy to the missing directory "other" would fail the run.
  Control({
      "TYPE=B$ TO=SALE PATH=c:\\msys\\files\\sale\\",
      "FROM=QK1AB TEXT=\"modem\" PATH=c:\\msys\\files\\sale\\",
      "TYPE=B$ PATH=c:\\msys\\files\\other\\",  // fits too, but comes later
  });
  testkit::RunResult result = Extract();
  ASSERT_EQ(result.exit_code, 0) << result.out;
  const std::string text = " ( MSG00815.DAT) - Matching in text:     MODEM";
  EXPECT_EQ(AfterCredits(result),
            (std::vector<std::string>{
                "********************************************** cd\\MSYS\\MAIL.BAK\\MSG1",
                " ( MSG00815.DAT) - Matching msg TYPE:    B$",
                " ( MSG00815.DAT) - Matching FROM:        QK1AB",
                text,
                text,
                text,
                text,
                // The private message meets the text only, in its header line.
                " ( MSG00816.DAT) - Matching in text:     MODEM",
                "********************************************** cd\\MSYS\\MAIL.BAK\\",
                std::string(common::kSignOff),
            }));
  EXPECT_EQ(Copy("msys/files/sale/MSG00815.DAT").front(), kBulletin);
  // A single criterion met is reported but does not make a copy: FROM fails for the private
  // message.
  EXPECT_FALSE(testkit::Exists(root_ / "msys/files/sale/MSG00816.DAT"));
  EXPECT_FALSE(testkit::Exists(root_ / "msys/files/other"));
}

// The report lines of a message that are all plain ASCII go out together; any other
// report is shown line by line in the console's form of each line, which the report as a
// whole would not give: a code-page-437 line and a UTF-8 line of one message keep their
// own forms, in a UTF-8 locale and in one without UTF-8.
TEST_F(ExtractRunTest, ReportLinesKeepTheirOwnConsoleForm) {
  const std::string cp437 = "\x84";     // a-umlaut in code page 437, no UTF-8
  const std::string utf8 = "\xc3\xa9";  // e-acute as UTF-8
  Message("MSG1/MSG00815.DAT", kBulletin, {"one " + cp437, "two " + utf8, "plain"});
  Control({
      "TEXT=\"" + cp437 + "\" TO=NOBODY PATH=c:\\msys\\files\\sale\\",
      "TEXT=\"" + utf8 + "\" TO=NOBODY PATH=c:\\msys\\files\\sale\\",
      "TEXT=\"PLAIN\" FROM=QK1AB PATH=c:\\msys\\files\\sale\\",
  });
  const std::string lead = " ( MSG00815.DAT) - Matching in text:     ";
  for (const char* locale : {"C.UTF-8", "C"}) {
    testkit::RunResult result =
        testkit::Run({.program = "q7files",
                      .cwd = root_ / "work",
                      .env = {{"DOS_ROOT", root_.string()}, {"LC_ALL", locale}}});
    ASSERT_EQ(result.exit_code, 0) << result.out;
    const bool utf8_locale = std::string(locale) == "C.UTF-8";
    std::vector<std::string> lines = AfterCredits(result);
    ASSERT_GE(lines.size(), 5u) << locale;
    EXPECT_EQ(lines[1], platform::ConsoleForm(lead + cp437, utf8_locale)) << locale;
    EXPECT_EQ(lines[2], platform::ConsoleForm(lead + utf8, utf8_locale)) << locale;
    EXPECT_EQ(lines[3], " ( MSG00815.DAT) - Matching FROM:        QK1AB") << locale;
    EXPECT_EQ(lines[4], lead + "PLAIN") << locale;
  }
  // The form of the two lines as one text is another, so that the test tells them apart.
  const std::string apart =
      platform::ConsoleForm(lead + cp437, true) + "\n" + platform::ConsoleForm(lead + utf8, true);
  EXPECT_NE(platform::ConsoleForm(lead + cp437 + "\n" + lead + utf8, true), apart);
}

TEST_F(ExtractRunTest, LeavesOtherDirectoriesAlone) {
  Message("MSG1/A.MSG", kBulletin);
  Message("MSG2.OLD/B.MSG", kBulletin);
  Message("ARCHIVE/C.MSG", kBulletin);
  Message("D.MSG", kBulletin);  // in \msys\mail.bak itself
  // With nothing but a PATH this line accepts every message, so a copy that is absent means that
  // its directory was not read.
  Control({"PATH=c:\\msys\\files\\sale\\"});
  testkit::RunResult result = Extract();
  ASSERT_EQ(result.exit_code, 0) << result.out;
  EXPECT_TRUE(testkit::Exists(root_ / "msys/files/sale/A.MSG"));
  EXPECT_FALSE(testkit::Exists(root_ / "msys/files/sale/B.MSG"));
  EXPECT_FALSE(testkit::Exists(root_ / "msys/files/sale/C.MSG"));
  EXPECT_FALSE(testkit::Exists(root_ / "msys/files/sale/D.MSG"));
  EXPECT_EQ(result.out.find("MSG2.OLD"), std::string::npos);
}

// A message is copied once: a copy equal byte for byte to one already in the family of
// its name (its own name, or the numbered names of its base in any case) is not made
// again, and the report line says which copy it equals. A message that changed is
// copied anew.
TEST_F(ExtractRunTest, EachMessageIsCopiedOnce) {
  Message("MSG1/A.MSG", kBulletin, {"first"});
  Message("MSG2/B.MSG", kBulletin, {"second"});
  Message("MSG2/C.MSG", kPrivate, {"own name"});
  testkit::WriteFile(root_ / "msys/files/sale/SALE----.000", "kept\r\n");
  Control({"TYPE=B$ FILENAME=SALE PATH=c:\\msys\\files\\sale\\",
           "TYPE=P  PATH=c:\\msys\\files\\sale\\"});
  ASSERT_EQ(Extract().exit_code, 0);
  EXPECT_EQ(Copy("msys/files/sale/SALE----.001")[2], "first");
  EXPECT_EQ(Copy("msys/files/sale/SALE----.002")[2], "second");
  // A copy of an earlier run under a name in another case is one of the family.
  fs::rename(root_ / "msys/files/sale/SALE----.002", root_ / "msys/files/sale/sale----.002");

  testkit::RunResult again = Extract();
  ASSERT_EQ(again.exit_code, 0) << again.out << again.err;
  EXPECT_EQ(AfterCredits(again),
            (std::vector<std::string>{
                "********************************************** cd\\MSYS\\MAIL.BAK\\MSG1",
                " (        A.MSG) - Matching msg TYPE:    B$",
                " A.MSG not copied again: same as c:\\msys\\files\\sale\\SALE----.001",
                "********************************************** cd\\MSYS\\MAIL.BAK\\MSG2",
                " (        B.MSG) - Matching msg TYPE:    B$",
                " B.MSG not copied again: same as c:\\msys\\files\\sale\\sale----.002",
                " (        C.MSG) - Matching msg TYPE:    P",
                " C.MSG not copied again: same as c:\\msys\\files\\sale\\C.MSG",
                "********************************************** cd\\MSYS\\MAIL.BAK\\",
                std::string(common::kSignOff),
            }));
  EXPECT_FALSE(testkit::Exists(root_ / "msys/files/sale/SALE----.003"));
  EXPECT_EQ(testkit::ReadFile(root_ / "msys/files/sale/SALE----.000"), "kept\r\n");

  Message("MSG2/B.MSG", kBulletin, {"second, changed"});
  Message("MSG2/C.MSG", kPrivate, {"own name, changed"});
  ASSERT_EQ(Extract().exit_code, 0);
  EXPECT_EQ(Copy("msys/files/sale/SALE----.003")[2], "second, changed");
  EXPECT_EQ(Copy("msys/files/sale/C.MSG")[2], "own name, changed");
  EXPECT_FALSE(testkit::Exists(root_ / "msys/files/sale/SALE----.004"));
}

// With 000 to 999 of a base taken by other copies, the run ends with a message and exit
// code 1 rather than make a name that is no DOS name; what it copied before stays, and it
// leaves no temporary behind.
TEST_F(ExtractRunTest, UsedUpNumbersEndTheRun) {
  Message("MSG1/A.MSG", kPrivate, {"copied first"});
  Message("MSG1/B.MSG", kBulletin, {"finds no number"});
  Message("MSG2/C.MSG", kPrivate, {"never reached"});
  for (int i = 0; i <= 999; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "SALE----.%03d", i);
    testkit::WriteFile(root_ / "msys/files/sale" / name, "an older copy\r\n");
  }
  Control({"TYPE=B$ FILENAME=SALE PATH=c:\\msys\\files\\sale\\",
           "TYPE=P  PATH=c:\\msys\\files\\sale\\"});
  testkit::RunResult result = Extract();
  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_EQ(result.ErrLines(),
            std::vector<std::string>{
                "No number is left for c:\\msys\\files\\sale\\SALE----.NNN (000 to 999 are "
                "taken): B.MSG was not copied, and the run ends here. Move or erase the old "
                "copies there."});
  EXPECT_NE(result.OutLines().back(), common::kSignOff);
  EXPECT_TRUE(testkit::Exists(root_ / "msys/files/sale/A.MSG"));
  EXPECT_FALSE(testkit::Exists(root_ / "msys/files/sale/C.MSG"));
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(root_ / "msys/files/sale")) {
    EXPECT_LE(entry.path().filename().string().size(), 12u) << entry.path();
    ++entries;
  }
  EXPECT_EQ(entries, 1001u);
}

// Threads are a speed-up: a run that may start few of them or none, under a small process
// limit or in a small address space, copies and reports as any other run.
TEST_F(ExtractRunTest, FewOrNoThreadsGiveTheSameRun) {
  if (!faults::UnprivilegedRunsWork())
    GTEST_SKIP() << "the programs cannot run as another user here";
  // Messages of some length, so that a run that the threads leave short of memory shows.
  std::vector<std::string> text(40, std::string(80, 'x'));
  for (int dir = 1; dir <= 3; ++dir) {
    for (int i = 0; i < 300; ++i) {
      text.front() = "text " + std::to_string(i);
      Message("MSG" + std::to_string(dir) + "/M" + std::to_string(dir * 1000 + i) + ".DAT",
              i % 3 ? kPrivate : kBulletin, text);
    }
  }
  Control({"TYPE=B$ PATH=c:\\msys\\files\\sale\\"});
  faults::OpenToAll(root_);
  auto copies = [this] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "msys/files/sale"))
      names.insert(entry.path().filename().string());
    return names;
  };
  const testkit::RunResult plain = Extract();
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const std::set<std::string> plain_copies = copies();
  ASSERT_EQ(plain_copies.size(), 300u);

  struct Limit {
    const char* name;
    std::string command;  // "$0" is the program, "$@" its parameters
    std::optional<unsigned> run_as;
  };
  const Limit limits[] = {
      // A process limit holds only for a user who is not root.
      {"two processes", "exec prlimit --nproc=2 \"$0\" \"$@\"", faults::UnprivilegedUser()},
      {"60,000 KiB of address space", "ulimit -v 60000 && exec \"$0\" \"$@\"", std::nullopt},
      // The threads' stacks and heaps must not leave the run itself short of memory.
      {"40,000 KiB of address space", "ulimit -v 40000 && exec \"$0\" \"$@\"", std::nullopt},
      {"55,000 KiB of address space", "ulimit -v 55000 && exec \"$0\" \"$@\"", std::nullopt},
      {"75,000 KiB of address space", "ulimit -v 75000 && exec \"$0\" \"$@\"", std::nullopt},
  };
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.name);
    testkit::RunSpec run_spec{
        .program = "/bin/sh",
        .args = {"-c", limit.command, testkit::ProgramPath("q7files").string()},
        .cwd = root_ / "work",
        .env = {{"DOS_ROOT", root_.string()}},
        .run_as = limit.run_as,
        .wrapped = false};
    // LeakSanitizer needs a thread of its own, which the limit may refuse.
    const char* asan = std::getenv("ASAN_OPTIONS");
    run_spec.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
    testkit::RunSpec version = run_spec;
    version.args.push_back("--version");
    if (testkit::Run(version).exit_code != 0) {
      std::cout << "skipped " << limit.name << ": this build does not run under it at all\n";
      continue;
    }
    fs::remove_all(root_ / "msys/files/sale");
    fs::create_directories(root_ / "msys/files/sale");
    faults::OpenToAll(root_ / "msys/files/sale");
    testkit::RunResult limited = testkit::Run(run_spec);
    EXPECT_EQ(limited.exit_code, 0) << limited.err;
    EXPECT_EQ(limited.out, plain.out);
    EXPECT_EQ(copies(), plain_copies);
  }
}

// A copy reuses an entry whose name differs only in case, as DOS would open it: one that
// was there before the run, and one that an earlier copy of the same run made.
TEST_F(ExtractRunTest, CopiesReuseAnEntryInAnotherCase) {
  Message("MSG1/OLD.MSG", kBulletin, {"old message"});
  Message("MSG1/NEW.MSG", kBulletin, {"earlier"});
  Message("MSG2/new.msg", kBulletin, {"later"});
  Message("MSG2/X.MSG", kPrivate, {"numbered"});
  // Holds the name of the first copy in small letters, so OLD.MSG must land in this entry instead
  // of making a second one.
  testkit::WriteFile(root_ / "msys/files/sale/old.msg", "an earlier copy\r\n");
  // Makes number 000 count as taken in spite of its case, so the private message becomes
  // SALE----.001.
  testkit::WriteFile(root_ / "msys/files/sale/sale----.000", "kept\r\n");
  Control({"TYPE=B$ PATH=c:\\msys\\files\\sale\\",
           "TYPE=P  FILENAME=SALE PATH=c:\\msys\\files\\sale\\"});
  ASSERT_EQ(Extract().exit_code, 0);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_ / "msys/files/sale"))
    names.insert(entry.path().filename().string());
  // Comparing the whole set also rules out extra entries: a separate "new.msg" beside "NEW.MSG"
  // would fail here. The entry keeps the case it was made with while its content comes from the
  // later message.
  EXPECT_EQ(names, (std::set<std::string>{"old.msg", "NEW.MSG", "sale----.000", "SALE----.001"}));
  EXPECT_EQ(Copy("msys/files/sale/old.msg")[2], "old message");
  EXPECT_EQ(Copy("msys/files/sale/NEW.MSG")[2], "later");
  EXPECT_EQ(testkit::ReadFile(root_ / "msys/files/sale/sale----.000"), "kept\r\n");
  EXPECT_EQ(Copy("msys/files/sale/SALE----.001")[2], "numbered");
}

// Copies under the message's own name get no number, unlike those with a FILENAME. MSG2 is walked
// after MSG1, so its message is the one that remains.
TEST_F(ExtractRunTest, SameNameInTwoDirectoriesLaterCopyReplaces) {
  Message("MSG1/SAME.MSG", kBulletin, {"earlier"});
  Message("MSG2/SAME.MSG", kBulletin, {"later"});
  Control({"PATH=c:\\msys\\files\\sale\\"});
  ASSERT_EQ(Extract().exit_code, 0);
  EXPECT_EQ(Copy("msys/files/sale/SAME.MSG")[2], "later");
}

// The backup is known by its directory's device and inode, so a path in another case or
// through a link to the backups is the backup itself too.
TEST_F(ExtractRunTest, NeverWritesOverTheBackupItReads) {
  // Long enough that a copy would differ from its source: it would lack line one and be cut at 400
  // lines, so writing over the backup could not go unnoticed.
  Message("MSG1/A.MSG", kBulletin, Numbered(500));
  std::string before = testkit::ReadFile(Backup("MSG1/A.MSG"));
  // The relative target is looked up from the link's own directory, so "bakl" leads to
  // \msys\mail.bak.
  fs::create_directory_symlink("mail.bak", root_ / "msys/bakl");
  for (const char* path : {"c:\\msys\\mail.bak\\msg1\\", "c:\\msys\\bakl\\MSG1\\"}) {
    Control({std::string("PATH=") + path});
    testkit::RunResult result = Extract();
    ASSERT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(testkit::ReadFile(Backup("MSG1/A.MSG")), before) << path;
    // The skipped copy is named on the console, and the run still ends with 0.
    EXPECT_NE(result.out.find(" A.MSG not copied over itself"), std::string::npos) << result.out;
  }
}

// A backup whose name holds backslashes is copied under that name into the copy directory;
// read again as a DOS path, the name would lead the copy to a file outside it.
TEST_F(ExtractRunTest, NamesWithBackslashesStayInTheCopyDirectory) {
  // To the host system this is one file name, as a backslash is an ordinary character there. Taken
  // as a DOS path from \msys\files\sale, "msg" and the first ".." cancel out, the next two lead up
  // to \msys, and the rest names \msys\victim\notes.dat, the file planted below.
  const std::string crafted = "msg\\..\\..\\..\\victim\\notes.dat";
  Message("MSG1/" + crafted, kBulletin, {"crafted"});
  fs::path victim = root_ / "msys" / "victim" / "notes.dat";
  testkit::WriteFile(victim, "precious\r\n");
  Control({"PATH=c:\\msys\\files\\sale\\"});
  testkit::RunResult result = Extract();
  ASSERT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(testkit::ReadFile(victim), "precious\r\n");
  EXPECT_EQ(Copy("msys/files/sale/" + crafted)[2], "crafted");
}

// A link planted at a copy's name, leading nowhere or to a file outside, gives way to the
// copy; nothing is written through it.
TEST_F(ExtractRunTest, LinksAtACopysNameAreNeverWrittenThrough) {
  Message("MSG1/A.MSG", kBulletin, {"first"});
  Message("MSG1/B.MSG", kBulletin, {"second"});
  fs::create_directories(root_ / "outside");
  testkit::WriteFile(root_ / "outside/victim", "precious\r\n");
  // The three ".." lead from msys/files/sale up to the root of the tree. This link ends at an
  // existing file, the next one at a name that does not exist.
  fs::create_symlink("../../../outside/victim", root_ / "msys/files/sale/A.MSG");
  fs::create_symlink("../../../outside/nothing", root_ / "msys/files/sale/B.MSG");
  Control({"PATH=c:\\msys\\files\\sale\\"});
  testkit::RunResult result = Extract();
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(testkit::ReadFile(root_ / "outside/victim"), "precious\r\n");
  // symlink_status does not follow links, so even a dangling link left at that name would be seen.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "outside/nothing")));
  for (const char* name : {"A.MSG", "B.MSG"}) {
    EXPECT_FALSE(fs::is_symlink(root_ / "msys/files/sale" / name)) << name;
  }
  EXPECT_EQ(Copy("msys/files/sale/A.MSG")[2], "first");
  EXPECT_EQ(Copy("msys/files/sale/B.MSG")[2], "second");
}

TEST_F(ExtractRunTest, EmptyTableStillWalksEverything) {
  Message("MSG1/A.MSG", kBulletin);
  // Written directly, because Control would add an empty last line and so turn TYPE=B$ into a
  // selection line that counts.
  testkit::WriteFile(root_ / "work/q7files.dat", "TYPE=B$\r\n");  // its only line is never used
  testkit::RunResult result = Extract();
  ASSERT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(AfterCredits(result).size(), 3u);
  EXPECT_FALSE(testkit::Exists(root_ / "msys/mail.bak/A.MSG"));
}

TEST_F(ExtractRunTest, FailuresEndWithTheRunTimeErrorReport) {
  // No control file: error 2 before any directory is visited.
  Message("MSG1/A.MSG", kBulletin);
  testkit::RunResult result = Extract();
  // The exit code is the number of the run-time error. Its report goes to standard error and gives
  // the name as the program used it, then the host path in brackets.
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(AfterCredits(result), std::vector<std::string>{});
  EXPECT_EQ(result.err, "Runtime error 2 at open q7files.dat (" +
                            (root_ / "work/q7files.dat").string() + ").\n");

  // No message backups: error 3.
  Control({""});
  fs::rename(root_ / "msys/mail.bak", root_ / "msys/mail.old");
  result = Extract();
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.ErrLines(),
            std::vector<std::string>{"Runtime error 3 at chdir \\msys\\mail.bak (" +
                                     (root_ / "msys/mail.bak").string() + ")."});
}

// A backup directory that the run may not read is named on standard error with the reason;
// the others are still copied, and the run ends with access denied, not as a success.
TEST_F(ExtractRunTest, UnreadableDirectoryIsReportedAndTheOthersCopied) {
  // Permissions do not hold back a privileged user, so the run needs an ordinary one for MSG2 to
  // be unreadable.
  if (!faults::UnprivilegedRunsWork())
    GTEST_SKIP() << "the programs cannot run as another user here";
  Message("MSG1/A.MSG", kBulletin);
  Message("MSG2/B.MSG", kBulletin);
  Message("MSG3/C.MSG", kBulletin);
  Control({"PATH=c:\\msys\\files\\sale\\"});
  // Has to come before MSG2 is closed, so that opening the tree cannot undo it.
  faults::OpenToAll(root_);
  fs::permissions(Backup("MSG2"), fs::perms::none);
  testkit::RunResult result = testkit::Run({.program = "q7files",
                                            .cwd = root_ / "work",
                                            .env = {{"DOS_ROOT", root_.string()}},
                                            .run_as = faults::UnprivilegedUser()});
  // Given back before the checks, since an ordinary user could not list or empty the directory
  // when the tree is cleared away.
  fs::permissions(Backup("MSG2"), fs::perms::all);
  EXPECT_EQ(result.exit_code, 5) << result.out << result.err;
  EXPECT_NE(result.err.find("\\MSYS\\MAIL.BAK\\MSG2"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << result.err;
  EXPECT_TRUE(testkit::Exists(root_ / "msys/files/sale/A.MSG"));
  EXPECT_FALSE(testkit::Exists(root_ / "msys/files/sale/B.MSG"));
  // MSG3 comes after the unreadable directory, so its copy shows that the walk went on.
  EXPECT_TRUE(testkit::Exists(root_ / "msys/files/sale/C.MSG"));
  EXPECT_EQ(result.OutLines().back(), common::kSignOff);
}

// Short of file descriptors, a directory cannot be opened or listed: a run may then fail,
// but one that ends with 0 has made its copy.
TEST_F(ExtractRunTest, LowDescriptorLimitIsNeverASilentSuccess) {
  Message("MSG1/A.MSG", kBulletin);
  Control({"PATH=c:\\msys\\files\\sale\\"});
  // The three standard streams count towards the limit, so 4 leaves the program one descriptor of
  // its own and 8 leaves five.
  for (int limit = 4; limit <= 8; ++limit) {
    // A copy left by the round before would otherwise pass for one made under this limit.
    fs::remove(root_ / "msys/files/sale/A.MSG");
    // The shell sets the limit and then replaces itself with the program, which inherits it. The
    // argument after the script arrives there as $0, so the path needs no quoting inside the
    // script.
    testkit::RunResult result =
        testkit::Run({.program = "/bin/sh",
                      .args = {"-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\"",
                               testkit::ProgramPath("q7files").string()},
                      .cwd = root_ / "work",
                      .env = {{"DOS_ROOT", root_.string()}},
                      .wrapped = false});
    if (result.exit_code == 0) {
      EXPECT_TRUE(testkit::Exists(root_ / "msys/files/sale/A.MSG")) << "limit " << limit;
    } else {
      // A run that fails must say so, either on standard error or with a run-time error on the
      // console.
      EXPECT_FALSE(result.err.empty() && result.out.find("Runtime error") == std::string::npos)
          << "limit " << limit << ": " << result.out;
    }
  }
}

TEST_F(ExtractRunTest, CopyPathThatDoesNotExistEndsTheRunAndKeepsEarlierCopies) {
  Message("MSG1/A.MSG", kBulletin);
  Message("MSG2/B.MSG", kPrivate);
  // The bulletin in MSG1 is copied first; the private message in MSG2 then fits only the second
  // line, whose directory does not exist.
  Control({"TYPE=B$ PATH=c:\\msys\\files\\sale\\", "TO=SYSOP PATH=c:\\msys\\files\\nowhere\\"});
  testkit::RunResult result = Extract();
  EXPECT_EQ(result.exit_code, 3) << result.err;
  EXPECT_EQ(result.ErrLines(),
            std::vector<std::string>{"Runtime error 3 at create c:\\msys\\files\\nowhere\\B.MSG (" +
                                     (root_ / "msys/files/nowhere/B.MSG").string() + ")."});
  EXPECT_EQ(Copy("msys/files/sale/A.MSG").front(), kBulletin);
}

TEST_F(ExtractRunTest, RunsOverAGeneratedTree) {
  // The fixture's own directories go, so that the tree consists only of what the generator makes.
  fs::remove_all(root_ / "msys");
  ASSERT_EQ(testkit::Run({.program = "sampletree",
                          .args = {"--root", root_.string(), "--dirs", "3", "--messages", "60",
                                   "--today", "1992-03-12"}})
                .exit_code,
            0);
  // The generator already puts files into the copy directory. Their names are noted before the
  // run, because the checks below hold only for copies.
  std::set<std::string> tree_files;
  for (const auto& entry : fs::directory_iterator(root_ / "msys/files/sale")) {
    tree_files.insert(entry.path().filename().string());
  }
  testkit::RunResult result = testkit::Run(
      {.program = "q7files", .cwd = root_ / "msys/pas", .env = {{"DOS_ROOT", root_.string()}}});
  ASSERT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.OutLines().back(), common::kSignOff);
  int sale_copies = 0;
  for (const auto& entry : fs::directory_iterator(root_ / "msys/files/sale")) {
    if (tree_files.contains(entry.path().filename().string()))
      continue;
    std::vector<std::string> lines = testkit::DosLines(testkit::ReadFile(entry.path()));
    ASSERT_GE(lines.size(), 5u);
    // A copy starts with the header line, not with the message file's first line, so index 0 can
    // be parsed as a header.
    common::MessageHeader header = common::ParseHeaderLine(lines[0]);
    EXPECT_EQ(header.type, "B$") << lines[0];
    EXPECT_TRUE(header.to == "SALE" ||
                q7files::UpperAscii(header.title).find("SALE") != std::string::npos)
        << lines[0];
    ++sale_copies;
  }
  // Without this the test would pass when no copy was made, as the loop would then have nothing to
  // check.
  EXPECT_GT(sale_copies, 0);
}

// Copies into the root of drive C go into the station's root; the run makes nothing above
// it, not even for its own use, and leaves whatever stands there as it is (here a file of
// the name an earlier version gave the lock of the station's root).
TEST(ExtractRun, CopiesIntoTheDriveRootTouchNothingAboveTheStation) {
  testkit::ScratchDir scratch;
  testkit::WriteFile(scratch / ".station.lock", "not the suite's");
  const fs::path station = scratch / "station";
  fs::create_directories(station / "msys/mail.bak/MSG1");
  testkit::WriteFile(station / "msys/mail.bak/MSG1/A.MSG",
                     testkit::DosText(MessageLines(kBulletin, {"text"})));
  testkit::WriteFile(station / "q7files.dat", testkit::DosText({"TYPE=B$ PATH=c:\\", ""}));
  const testkit::RunResult result =
      testkit::Run({.program = "q7files", .cwd = station, .env = {{"DOS_ROOT", station.string()}}});
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_TRUE(testkit::Exists(station / "A.MSG"));
  std::set<std::string> above;
  for (const auto& entry : fs::directory_iterator(scratch.path()))
    above.insert(entry.path().filename());
  EXPECT_EQ(above, (std::set<std::string>{".station.lock", "station"}));
  EXPECT_EQ(testkit::ReadFile(scratch / ".station.lock"), "not the suite's");
}

}  // namespace
}  // namespace q7files
