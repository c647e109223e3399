// The EXIT STATUS section of every manual page against the programs: each case that a page
// lists is run on a sample station, and every exit code that a page names as a tag has a
// case here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/station_lock.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

// Used as user and group number when a station is given away and as the user of the run; the two
// must agree for the run to reach the files.
constexpr unsigned kNobody = 65534;

// The EXIT STATUS section of a page, up to the next section.
std::string ExitStatusOf(const std::string& page) {
  // Reads the page's source, not its formatted text, so font requests and escapes are still in the
  // result.
  const std::string text = testkit::ReadFile(testkit::SourcePath("man/" + page + ".1"));
  size_t start = text.find("\n.SH EXIT STATUS\n");
  EXPECT_NE(start, std::string::npos) << page;
  // The failed expectation above does not end the function, so the missing section is handled
  // here; callers then find no code in the empty text.
  if (start == std::string::npos)
    return {};
  // The search starts one byte further on, or it would find this section's own heading. In a
  // page's last section `end` is npos, and the length computed from it still takes all the rest.
  size_t end = text.find("\n.SH ", start + 1);
  return text.substr(start, end - start);
}

// The codes that the section names as tags: ".B 32" after ".TP", ".BR 0 " to " 23".
std::set<int> TaggedCodes(const std::string& section) {
  std::set<int> codes;
  // Both patterns take in the line break after the tag, and the next tag needs one of its own in
  // front, so a text has to stand between two tags.
  static const std::regex single(R"(\n\.TP\n\.B (\d+)\n)");
  static const std::regex range(R"(\n\.TP\n\.BR (\d+) " to " (\d+)\n)");
  for (std::sregex_iterator it(section.begin(), section.end(), single), end; it != end; ++it)
    codes.insert(std::stoi((*it)[1]));
  for (std::sregex_iterator it(section.begin(), section.end(), range), end; it != end; ++it) {
    // Both ends belong to the range: 0 to 23 gives 24 codes.
    for (int code = std::stoi((*it)[1]); code <= std::stoi((*it)[2]); ++code) codes.insert(code);
  }
  return codes;
}

// The names tell a listed error code from any other number in the text. A name used in a page but
// absent here is not found as an item, nor does it end the item before it.
const std::string kErrorNames =
    "(file not found|path not found|access denied|read error|write error|file not open|invalid "
    "number)";

// The text as it reads, without the line breaks and font requests of the source.
std::string Flowing(std::string text) {
  static const std::regex requests(R"(\n\.(B|BR|I|IR|RS|RE|PP|EX|EE)( |\n))");
  // The requests go first, while the line break before each still marks it as one: "text", ".B
  // bold" and "more" on three lines become "text bold more". Other escapes stay, which is why the
  // words in Cases spell a backslash as \e.
  text = std::regex_replace(text, requests, " ");
  for (char& c : text) c = c == '\n' ? ' ' : c;
  return text;
}

// What the section says of the code: the paragraph under its tag, or its item in the list
// of run-time errors; nothing when it does not name the code.
std::optional<std::string> EntryFor(const std::string& section, int code) {
  // The second number is there only for a range, so one pattern serves both forms of tag. For
  // hourlvl, code 9 is found under a tag that reads 0 to 23.
  static const std::regex tag(R"(\n\.TP\n\.BR? (\d+)(?: " to " (\d+))?\n)");
  for (std::sregex_iterator it(section.begin(), section.end(), tag), end; it != end; ++it) {
    const int low = std::stoi((*it)[1]);
    const int high = (*it)[2].matched ? std::stoi((*it)[2]) : low;
    if (code < low || code > high)
      continue;
    const size_t start = static_cast<size_t>(it->position() + it->length());
    // The paragraph ends at the next tag or, after the last one, with the section.
    return Flowing(section.substr(start, section.find("\n.TP", start) - start));
  }
  // Reached only when no tag covers the code. The word boundary keeps code 2 from matching inside
  // 32. The section is searched as it stands in the source, so the number and its name must share
  // a line there.
  const std::regex item("\\b" + std::to_string(code) + " " + kErrorNames);
  std::smatch found;
  if (!std::regex_search(section, found, item))
    return std::nullopt;
  // A named copy, because the match found in it refers to its characters.
  const std::string rest = found.suffix();
  std::smatch next;
  const std::regex any_item("\\b\\d+ " + kErrorNames);
  // An item runs to the next number with an error name: in "2 file not found (no list), 3 path not
  // found" the entry for 2 ends before the 3.
  const size_t length =
      std::regex_search(rest, next, any_item) ? static_cast<size_t>(next.position()) : rest.size();
  return Flowing(found.str() + rest.substr(0, length));
}

// A sample station in a scratch directory, as the demo makes it.
struct Station {
  // Runs the script that builds the station, giving it the directory of the built programs, the
  // target directory and fixed values, so each case starts from the same call.
  Station() {
    const fs::path bin = testkit::ProgramPath("sampletree").parent_path();
    testkit::RunResult made =
        testkit::Run({.program = "/bin/bash",
                      .args = {testkit::SourcePath("tools/samplestation.sh").string(), bin.string(),
                               root.string(), "7", "2027-03-10"},
                      .wrapped = false});
    // A constructor cannot use the fatal assertions of GoogleTest, so after a failure the case
    // goes on with whatever was built.
    EXPECT_EQ(made.exit_code, 0) << made.err;
  }
  fs::path msys() const { return root / "msys"; }
  std::string Path(const std::string& below_msys) const { return (msys() / below_msys).string(); }

  // Must stay above `root`, which is made from it: members are initialized in the order of their
  // declaration.
  testkit::ScratchDir scratch;
  fs::path root = scratch / "c";
};

// Lets another user into the whole station, but for the directory that is shut.
void OpenToNobodyBut(const Station& station, const std::string& shut) {
  // lchown changes a link itself and leaves its target alone. The walk does not include the
  // directory it starts from, which therefore gets its own call below.
  for (const auto& entry : fs::recursive_directory_iterator(station.scratch.path()))
    EXPECT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  EXPECT_EQ(::chown(station.scratch.path().c_str(), kNobody, kNobody), 0);
  // With no permission bits left, even the owner cannot enter the directory. Root is not held back
  // by them, so these cases also need `as_nobody`.
  fs::permissions(station.msys() / shut, fs::perms::none);
}

// Cases fills these members by position, so their order is part of the table. A row may stop
// early, and the rest keep their defaults; an earlier member that a row skips is written as {}.
struct Case {
  std::string page;
  int code;
  // Looked for word for word in the entry that EntryFor returns, so rewording a page can call for
  // a change here.
  std::string what;  // the words by which the page gives the code for this case
  std::string program;
  std::vector<std::string> args;
  std::string cwd{};                              // below \msys
  std::function<void(Station&)> prepare = {};     // before the run
  // Without a value no lock is taken.
  std::optional<std::string> lock = {};           // held by another run (a path below \msys)
  // No value differs from an empty string: the kwb case in which the input ends gives an empty
  // string on purpose.
  std::optional<std::string> input = {};          // standard input
  std::string fake_time = "2027-03-10 09:30:00";  // the clock of the run
  bool as_nobody = false;                         // run without root's rights
  bool through_full_output = false;               // standard output is /dev/full
};

void Erase(Station& station, const std::string& below_msys) {
  // Removes a file or a whole directory alike, and does not complain when the name is absent, so a
  // misspelt name shows only as a wrong exit code.
  fs::remove_all(station.msys() / below_msys);
}

std::string DailyConfig(const Station& station) {
  // Lies beside the station's root directory, not below it, and is written at the moment the
  // arguments are put together.
  const fs::path config = station.scratch / "daily.conf";
  testkit::WriteFile(config, "DOS_ROOT=" + station.root.string() + "\n");
  return config.string();
}

// Closes with the 7 that kwb's terminal test also sends to leave the menu; the case that ends the
// input early does not use it.
const std::string kKwbKeys = "  \n2\n7\n 7\n";

// One row for each way to reach a code. Both tests read this table: one runs the rows, the other
// checks that no tagged code lacks one. A row only describes its station; nothing is changed
// before `prepare` is called.
std::vector<Case> Cases() {
  // The inner function keeps its own copy of the name, since it is called long after this one has
  // returned.
  auto erase = [](std::string name) { return [name](Station& s) { Erase(s, name); }; };
  // A history for gridmap to draw.
  auto keep_history = [](Station& s) {
    // The result is not looked at, so a failure here shows up as a wrong code from gridmap. The
    // row for "nothing to draw" leaves this step out.
    testkit::Run({.program = "kqtr",
                  .args = {"out.txt"},
                  .cwd = s.msys(),
                  .env = {{"DOS_ROOT", s.root.string()}}});
  };
  return {
      {"bullist", 0, "written and ended with", "bullist", {}},
      {"bullist", 3, "no \\emsys\\email.bak", "bullist", {}, "", erase("mail.bak")},
      {"bullist",
       5,
       "a backup directory that cannot be entered",
       "bullist",
       {},
       "",
       [](Station& s) { OpenToNobodyBut(s, "mail.bak/MSG2"); },
       {},
       {},
       "2027-03-10 09:30:00",
       true},
      {"bullist", 32, "locked for the whole wait", "bullist", {}, "", {}, "a-import.txt"},

      {"conhist", 0, "the reports written", "conhist", {"out.txt"}},
      {"conhist", 3, "No parameter", "conhist", {}},
      {"conhist", 3, "the log cannot be opened", "conhist", {"out.txt"}, "", erase("msys.log")},
      {"conhist", 32, "locked for the whole wait", "conhist", {"out.txt"}, "", {}, "mconhist.qvx"},

      {"gridmap", 0, "The page was written", "gridmap", {"-o", "page.html"}, "", keep_history},
      {"gridmap",
       3,
       "a page in a directory that does not exist",
       "gridmap",
       {"-o", "none/page.html"},
       "",
       keep_history},
      {"gridmap", 2, "nothing to draw", "gridmap", {"-o", "page.html"}},
      {"gridmap", 2, "A bad command line", "gridmap", {"--colour"}},
      {"gridmap", 2, "none of the three kinds", "gridmap", {"-o", "page.html", "calls.srt"}},

      {"hourlvl", 9, "The current hour", "hourlvl", {}},
      {"hourlvl", 0, "0 from midnight", "hourlvl", {}, "", {}, {}, {}, "2027-03-10 00:10:00"},
      {"hourlvl", 23, "23 from 23:00 on", "hourlvl", {}, "", {}, {}, {}, "2027-03-10 23:59:00"},
      {"hourlvl",
       101,
       "could not be written",
       "hourlvl",
       {},
       "",
       {},
       {},
       {},
       "2027-03-10 09:30:00",
       false,
       true},

      // Two days after the sample log ends, so that its last line lies in the past.
      {"qvx-check",
       0,
       "OK",
       "qvx-check",
       {"log", "-w", "100d", "-c", "200d"},
       "",
       {},
       {},
       {},
       "2027-03-12 09:30:00"},
      {"qvx-check",
       1,
       "WARNING",
       "qvx-check",
       {"log", "-w", "1s", "-c", "200d"},
       "",
       {},
       {},
       {},
       "2027-03-12 09:30:00"},
      {"qvx-check",
       2,
       "CRITICAL",
       "qvx-check",
       {"log", "-w", "1s", "-c", "2s"},
       "",
       {},
       {},
       {},
       "2027-03-12 09:30:00"},
      {"qvx-check",
       3,
       "a file missing",
       "qvx-check",
       {"log", "-w", "1s", "-c", "2s"},
       "",
       erase("msys.log"),
       {},
       {},
       "2027-03-12 09:30:00"},
      {"qvx-check", 3, "a wrong command line", "qvx-check", {"log", "-w", "1s"}},
      {"qvx-check",
       101,
       "could not be written",
       "qvx-check",
       {"log", "-w", "100d", "-c", "200d"},
       "",
       {},
       {},
       {},
       "2027-03-12 09:30:00",
       false,
       true},

      {"kqtr", 0, "the tables written", "kqtr", {"out.txt"}},
      {"kqtr", 3, "No parameter", "kqtr", {}},
      {"kqtr",
       2,
       "no msys.log in the current directory",
       "kqtr",
       {"out.txt"},
       "",
       erase("msys.log")},
      {"kqtr", 32, "locked for the whole wait", "kqtr", {"out.txt"}, "", {}, "kqtrhist.qvx"},

      {"kwb", 0, "chose Exit", "kwb", {}, "reports", {}, {}, kKwbKeys},
      {"kwb", 0, "standard input ended", "kwb", {}, "reports", {}, {}, std::string()},
      {"kwb",
       32,
       "locked for the whole wait",
       "kwb",
       {},
       "reports",
       {},
       "reports/kwb.dat",
       kKwbKeys},

      {"msgsplit", 0, "sorted into the lists", "msgsplit", {}},
      {"msgsplit",
       1,
       "Ctrl-Z",
       "msgsplit",
       {},
       "",
       [](Station& s) {
         // The literal is split after \x1a because a hex escape takes in every hex digit that
         // follows, and the 2 of the next entry would become part of it. The second entry puts
         // data behind the Ctrl-Z.
         testkit::WriteFile(s.msys() / "msglist.dat",
                            "1 B$ 10 ALL X Y 0101 a\r\n\x1a"
                            "2 B$ 10 ALL X Y 0101 b\r\n");
       }},
      {"msgsplit", 2, "no msglist.dat", "msgsplit", {}, "", erase("msglist.dat")},
      {"msgsplit", 32, "locked for the whole wait", "msgsplit", {}, "", {}, "msglist.bull"},

      {"q7files", 0, "All directories were walked", "q7files", {}, "pas"},
      {"q7files", 2, "no q7files.dat", "q7files", {}, "pas", erase("pas/q7files.dat")},
      {"q7files", 3, "no \\emsys\\email.bak", "q7files", {}, "pas", erase("mail.bak")},
      {"q7files",
       1,
       "no free number",
       "q7files",
       {},
       "pas",
       [](Station& s) {
         // Every number of the sample station's numbered line taken by an older copy.
         testkit::WriteFile(s.msys() / "pas" / "q7files.dat",
                            "FILENAME=FORME PATH=c:\\msys\\files\\sysop\\\r\n\r\n");
         // Takes all 1000 names from FORME---.000 to FORME---.999. Each has 12 characters, which
         // with the closing zero fits the buffer of 16.
         for (int i = 0; i <= 999; ++i) {
           char name[16];
           std::snprintf(name, sizeof name, "FORME---.%03d", i);
           testkit::WriteFile(s.msys() / "files" / "sysop" / name, "an older copy\r\n");
         }
       }},
      {"q7files",
       5,
       "a backup directory that cannot be entered",
       "q7files",
       {},
       "pas",
       [](Station& s) { OpenToNobodyBut(s, "mail.bak/MSG2"); },
       {},
       {},
       "2027-03-10 09:30:00",
       true},

      {"q7files", 32, "locked for the whole wait", "q7files", {}, "pas", {}, "files/sale"},

      {"q7ftool", 0, "Every section was handled", "q7ftool", {"30"}},
      {"q7ftool", 2, "not a whole number", "q7ftool", {"14d"}},
      {"q7ftool", 3, "no \\emsys\\efiles", "q7ftool", {}, "", erase("files")},
      {"q7ftool",
       5,
       "a section that cannot be entered",
       "q7ftool",
       {},
       "",
       [](Station& s) { OpenToNobodyBut(s, "files/sale"); },
       {},
       {},
       "2027-03-10 09:30:00",
       true},

      {"q7ftool", 32, "locked for the whole wait", "q7ftool", {}, "", {}, "files/sale"},

      {"qvx-daily", 0, "Every step succeeded", "qvx-daily", {"--config", "@daily.conf"}},
      {"qvx-daily", 1, "A step failed", "qvx-daily", {"--config", "@daily.conf"}, "", erase("pas")},
      {"qvx-daily", 2, "A bad command line", "qvx-daily", {"--config", "@daily.conf", "-q"}},
      {"qvx-daily",
       2,
       "a settings file that cannot be read",
       "qvx-daily",
       {"--config", "/nonexistent/daily.conf"}},
      {"qvx-daily",
       5,
       "REPORTS or a dated folder's name taken by something else, a link included",
       "qvx-daily",
       {"--config", "@daily.conf"},
       "",
       [](Station& s) {
         // The test has already created `reports`; it has to go before a link can take its name.
         // fs::remove takes a directory only when it is empty and throws otherwise.
         fs::remove(s.msys() / "reports");
         fs::create_directory(s.scratch / "elsewhere");
         // The link leads to a real directory outside \msys, so the path still opens as a
         // directory, and the run is expected to refuse it for being a link.
         fs::create_directory_symlink(s.scratch / "elsewhere", s.msys() / "reports");
       }},
      {"qvx-daily",
       32,
       "locked for the whole wait",
       "qvx-daily",
       {"--config", "@daily.conf"},
       "",
       {},
       "reports"},

      {"z3k", 0, "The job was done", "z3k", {"E", "calls.srt", "Y"}},
      {"z3k", 1, "Invalid first parameter", "z3k", {"X", "calls.srt", "Y"}},

      {"zaptwins", 0, "The file was rewritten", "zaptwins", {"calls.srt"}},
      {"zaptwins", 2, "the input is missing", "zaptwins", {"absent.srt"}},
      {"zaptwins", 32, "locked for the whole wait", "zaptwins", {"calls.srt"}, "", {}, "dupes.du#"},
  };
}

testkit::RunResult RunCase(const Case& c, Station& station) {
  std::vector<std::string> args;
  // The path of the settings file is known only once the station exists, so the table holds a
  // placeholder that is replaced here.
  for (const std::string& arg : c.args)
    args.push_back(arg == "@daily.conf" ? DailyConfig(station) : arg);
  // An empty `cwd` leaves the run in \msys itself. The short lock wait keeps the rows with a held
  // lock from slowing the test.
  testkit::RunSpec run_spec{.program = c.program,
                            .args = args,
                            .cwd = station.msys() / c.cwd,
                            .input = c.input,
                            .env = {{"DOS_ROOT", station.root.string()}, {"QVX_LOCK_WAIT", "0.3"}},
                            .fake_time = c.fake_time};
  if (c.as_nobody)
    run_spec.run_as = kNobody;
  if (c.through_full_output) {
    // The shell gets the program's path as $0 and its arguments as $@, so these three go in front
    // of the arguments already there. exec puts the program in the shell's place, and the exit
    // code is the program's own. Writes to /dev/full fail for lack of space.
    run_spec.args.insert(run_spec.args.begin(),
                         {"-c", "exec \"$0\" \"$@\" >/dev/full", testkit::ProgramPath(c.program)});
    run_spec.program = "/bin/sh";
  }
  // Declared outside the `if` so that it lives until the run in the return statement is over;
  // inside, it would be gone before the program started.
  platform::StationLock held;
  if (c.lock) {
    EXPECT_TRUE(held.Take(station.Path(*c.lock))) << held.Failure();
  }
  return testkit::Run(run_spec);
}

TEST(ExitStatus, EveryListedCaseEndsWithTheCodeItsPageGives) {
  // The whole test is skipped, since every row sets a clock for its run.
  if (!testkit::HaveFakeTime())
    GTEST_SKIP() << "faketime is not installed";
  for (const Case& c : Cases()) {
    // Decided before the station is made, because `prepare` in these rows changes owners, which
    // also takes root's rights.
    if (c.as_nobody && ::geteuid() != 0)
      continue;  // only root can run a case as another user
    const std::optional<std::string> entry = EntryFor(ExitStatusOf(c.page), c.code);
    // Checks the page before the program and does not stop at a failure, so one pass shows whether
    // the page, the program or both disagree with the row.
    EXPECT_TRUE(entry && entry->find(c.what) != std::string::npos)
        << c.page << "(1) gives exit code " << c.code << " not for \"" << c.what
        << "\": " << entry.value_or("not named at all");
    // A new station for each row, since many rows delete or lock parts of theirs.
    Station station;
    // Must come before `prepare`, which in one row replaces this directory; the kwb rows use it as
    // their working directory.
    fs::create_directories(station.msys() / "reports");
    if (c.prepare)
      c.prepare(station);
    testkit::RunResult run = RunCase(c, station);
    EXPECT_EQ(run.exit_code, c.code) << c.page << ": " << c.what << "\n" << run.err;
  }
}

TEST(ExitStatus, EveryCodeThatAPageTagsHasACase) {
  std::map<std::string, std::set<int>> tried;
  for (const Case& c : Cases()) tried[c.page].insert(c.code);
  // The pages are taken from the directory, not from the table, so a new page with tagged codes
  // fails here until it has rows.
  for (const auto& entry : fs::directory_iterator(testkit::SourcePath("man"))) {
    if (entry.path().extension() != ".1")
      continue;
    const std::string page = entry.path().stem();
    // Only tags count here; codes named just in a list of run-time errors are not demanded.
    for (int code : TaggedCodes(ExitStatusOf(page))) {
      // Leaves out 1 to 22; 0 and 23, the ends of the range, still need their rows.
      if (page == "hourlvl" && code > 0 && code < 23)
        continue;  // the hours between midnight and the last one are alike
      // Looking up a page without rows makes an empty set, so its codes are reported as untried.
      EXPECT_TRUE(tried[page].count(code))
          << page << "(1) names exit code " << code << ", which no case here tries";
    }
  }
}

}  // namespace
