/*
 * Runs the built z3k as a separate program and checks what its encode and decode commands leave on
 * disk, on the console and in the exit code. Each test works in a scratch directory that the
 * program sees as the root of drive C, so a host path such as dir / "out" is "\\out" in the
 * arguments. Most tests follow one path: write a file, encode it, perhaps damage the lines of the
 * text, decode into another directory, then compare bytes. Failures are expected on standard error
 * with exit code 1. Later tests cover output names, files that would be replaced, failing writes
 * and an oversized input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "z3k/tests/program_helpers.h"

namespace {

namespace fs = std::filesystem;
using z3k_test::RunZ3k;

std::vector<std::string> Lines(const fs::path& path) {
  return testkit::DosLines(testkit::ReadFile(path));
}

// Encodes `bytes` as DATA.BIN and gives the lines of its encoded text.
std::vector<std::string> EncodedLines(const testkit::ScratchDir& dir, const std::string& bytes) {
  // The original and its text get a directory of their own, so that the damaged copy and the
  // decoded file never mix with them.
  fs::create_directories(dir / "orig");
  testkit::WriteFile(dir / "orig" / "data.bin", bytes);
  auto result = RunZ3k(dir, {"E", "\\orig\\data.bin", "Y", "\\orig"});
  // An EXPECT, since a gtest ASSERT returns without a value and cannot stand in a function that
  // returns one. After a failed run the function therefore goes on to read the text.
  EXPECT_EQ(result.exit_code, 0) << result.out;
  return Lines(dir / "orig" / "DATA.Z3K");
}

// The body lines joined and cut again at `width`, as a mail program may rewrap them.
void Rewrap(std::vector<std::string>& lines, size_t width) {
  // The first line is the header and the last the end line; only what lies between them is joined.
  // The end line keeps its old count, which no longer fits once the number of lines has changed,
  // unless SetCount follows.
  std::string body;
  for (size_t i = 1; i + 1 < lines.size(); ++i) body += lines[i];
  std::vector<std::string> rewrapped = {lines.front()};
  for (size_t at = 0; at < body.size(); at += width) rewrapped.push_back(body.substr(at, width));
  rewrapped.push_back(lines.back());
  lines = rewrapped;
}

// Writes the count that fits the present body into the end line: each body line counts with its
// length plus 2 for its line end. The one body line "8L3#$" gives 5 + 2 = 7, so the end line
// closes with "<7>". Header and end line do not count. Call it after the last change to the body,
// or the decoder reports a count error.
void SetCount(std::vector<std::string>& lines) {
  size_t count = 0;
  for (size_t i = 1; i + 1 < lines.size(); ++i) count += lines[i].size() + 2;
  std::string& end = lines.back();
  end = end.substr(0, end.find('<')) + "<" + std::to_string(count) + ">";
}

// Compares the whole encoded file, byte for byte, with a stored one. The header and end line carry
// a date, so the run needs a fixed clock; without faketime the test is skipped. Decoding needs no
// set time, because only the content of the file is compared.
TEST(Encode, KnownFileGivesTheGoldenText) {
  if (!testkit::HaveFakeTime())
    GTEST_SKIP() << "faketime is not installed";
  testkit::ScratchDir dir;
  const std::string sample = testkit::ReadFile(testkit::SourcePath("z3k/tests/golden/sample.bin"));
  testkit::WriteFile(dir / "sample.bin", sample);
  auto result = RunZ3k(dir, {"E", "sample.bin"}, std::nullopt, "1989-06-30 12:00:00");
  ASSERT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(testkit::ReadFile(dir / "SAMPLE.Z3K"),
            testkit::ReadFile(testkit::SourcePath("z3k/tests/golden/sample.z3k")));
  fs::create_directory(dir / "back");
  auto back = RunZ3k(dir, {"D", "SAMPLE", "\\back"});
  ASSERT_EQ(back.exit_code, 0) << back.out;
  EXPECT_EQ(testkit::ReadFile(dir / "back" / "SAMPLE.BIN"), sample);
}

// The data comes from a function, so that the megabytes are built when a case runs and not when
// the cases are registered.
struct BigCase {
  const char* name;
  std::function<std::string()> make;
};

// gtest finds this by the argument's type, so it must stay in the namespace of BigCase. Without
// it, gtest would print the raw bytes of the struct as the parameter.
void PrintTo(const BigCase& c, std::ostream* os) {
  *os << c.name;
}

class LargeRoundTrips : public ::testing::TestWithParam<BigCase> {};

TEST_P(LargeRoundTrips, ComeBackByteIdentical) {
  testkit::ScratchDir dir;
  const std::string bytes = GetParam().make();
  auto lines = EncodedLines(dir, bytes);
  fs::create_directory(dir / "back");
  auto result = RunZ3k(dir, {"D", "\\orig\\DATA", "\\back"});
  ASSERT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.OutLines().back(), "Decode finished");
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both strings, megabytes of them, on
  // a mismatch.
  EXPECT_TRUE(testkit::ReadFile(dir / "back" / "DATA.BIN") == bytes);
}

// The last argument makes each case's name part of the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Data, LargeRoundTrips,
    ::testing::Values(BigCase{"Random", [] { return z3k_test::RandomBytes(3 << 20, 11); }},
                      BigCase{"Zeros", [] { return std::string(2 << 20, '\0'); }},
                      BigCase{"Text", [] { return z3k_test::SampleText(2 << 20); }}),
    [](const auto& case_info) { return case_info.param.name; });

// One way to harm an encoded text, with the outcome expected from the decoder. The damage function
// gets all the lines, the header first and the end line last, and changes them in place.
struct DamageCase {
  const char* name;
  std::function<void(std::vector<std::string>&)> damage;
  int exit_code;
  std::vector<std::string> last_lines;  // the end of the console output
  bool identical;                       // the decoded file equals the original
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class MailDamage : public ::testing::TestWithParam<DamageCase> {};

// The damaged text is stored as X.Z3K, yet the decoded file is looked for as DATA.BIN, since its
// name comes from the header and not from the name of the text.
TEST_P(MailDamage, IsSurvivedOrReported) {
  const DamageCase& c = GetParam();
  testkit::ScratchDir dir;
  const std::string bytes = z3k_test::RandomBytes(2000, 9);
  auto lines = EncodedLines(dir, bytes);
  c.damage(lines);
  testkit::WriteFile(dir / "X.Z3K", testkit::DosText(lines));
  fs::create_directory(dir / "out");
  auto result = RunZ3k(dir, {"D", "X", "\\out"});
  EXPECT_EQ(result.exit_code, c.exit_code) << result.out;
  // Once the header is found, the lines given follow the line of progress marks; after a
  // failure come the lines that say where the damage lies.
  auto out = z3k_test::ConsoleLines(result);
  auto failure = std::find_if(out.begin(), out.end(),
                              [](const std::string& line) { return line.starts_with("Z3K : "); });
  // Lines after the failure are allowed only with exit code 1 and not for a missing header. They
  // are then cut off, so that the failure is the last line and can be compared with last_lines.
  if (failure != out.end() && failure + 1 != out.end()) {
    EXPECT_TRUE(c.exit_code == 1 && !failure->starts_with("Z3K : Header")) << result.err;
    out.erase(failure + 1, out.end());
  }
  // Must hold before the subtractions below, which would otherwise wrap round or step ahead of the
  // start of the vector.
  ASSERT_GE(out.size(), c.last_lines.size()) << result.out;
  if (out.size() > c.last_lines.size()) {
    // The mark is one character but 3 bytes in UTF-8, hence the 3. When nothing precedes the
    // expected lines, as when no header was found, there is no progress line to check.
    EXPECT_EQ(out[out.size() - c.last_lines.size() - 1].substr(0, 3), z3k_test::kMark);
  }
  EXPECT_EQ(std::vector<std::string>(out.end() - c.last_lines.size(), out.end()), c.last_lines);
  if (c.identical) {
    EXPECT_TRUE(testkit::ReadFile(dir / "out" / "DATA.BIN") == bytes);
  }
}

const std::string kCountError = "Z3K : Character Count Error in : \"X.Z3K\"";

INSTANTIATE_TEST_SUITE_P(
    Cases, MailDamage,
    ::testing::Values(
        DamageCase{"NineForeignLines",
                   [](auto& l) { l.insert(l.begin(), 9, "From QK0QVX: mail header"); },
                   0,
                   {"Decode finished"},
                   true},
        DamageCase{"TenForeignLines",
                   [](auto& l) { l.insert(l.begin(), 10, "From QK0QVX: mail header"); },
                   1,
                   {"Z3K : Header line not found within the first 10 lines"},
                   false},
        DamageCase{"DeletedCharacter", [](auto& l) { l[5].erase(30, 1); }, 1, {kCountError}, false},
        DamageCase{"BlankLineInBody",
                   [](auto& l) { l.insert(l.begin() + 4, ""); },
                   1,
                   {"Z3K : \"(VORBANIX - END. . .\" not found"},
                   false},
        DamageCase{"EndLineMissing",
                   [](auto& l) { l.pop_back(); },
                   1,
                   {"Z3K : \"(VORBANIX - END. . .\" not found"},
                   false},
        DamageCase{"EndLineWithoutCount",
                   [](auto& l) { l.back() = "(VORBANIX - END [DATA.BIN : 01/02/89])"; },
                   0,
                   {"WARNING - Character Count Missing", "Decode finished"},
                   true},
        DamageCase{"RewrappedLines", [](auto& l) { Rewrap(l, 60); }, 1, {kCountError}, false},
        DamageCase{"RewrappedLinesCountMended",
                   [](auto& l) {
                     // 120 characters still fit in the 128 that the readers keep of a line, so
                     // nothing is cut off. SetCount has to come second, as the count depends on
                     // the new number of lines.
                     Rewrap(l, 120);
                     SetCount(l);
                   },
                   0,
                   {"Decode finished"},
                   true},
        DamageCase{"RewrappedToShortLinesCountMended",
                   [](auto& l) {
                     Rewrap(l, 5);
                     SetCount(l);
                   },
                   0,
                   {"Decode finished"},
                   true},
        DamageCase{"RewrappedPastTheLineWidth",
                   [](auto& l) {
                     // Each full line loses 140 - 128 = 12 characters in reading. The count
                     // written by SetCount includes them, so the decoder finds fewer than it is
                     // told.
                     Rewrap(l, 140);  // the readers keep 128 characters of a line
                     SetCount(l);
                   },
                   1,
                   {kCountError},
                   false},
        DamageCase{"LinesAfterTheEndLine",
                   [](auto& l) {
                     l.insert(l.end(), {"", "73 de QK0QVX", ""});
                   },
                   0,
                   {"Decode finished"},
                   true},
        DamageCase{"TrailerCountChanged",
                   [](auto& l) {
                     // The last character of the last body line, just ahead of the end line. It is
                     // exchanged for a different one, never removed, so the character count still
                     // fits and the error has to be found in the trailer itself.
                     char& count = l[l.size() - 2].back();
                     count = count == '&' ? '%' : static_cast<char>(count + 1);
                   },
                   1,
                   {"Z3K : Encoding Error in \"X.Z3K\" - Z3K format incorrect"},
                   false}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(Decode, ShortAndHeaderlessTexts) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const Case cases[] = {
      {{"no header here", "nor here"}, "Z3K : EOF found before header line"},
      {{"mail", "(VORBANIX - [A.TXT : 01/02/89])"}, "Z3K : EOF found before header line"},
      {{}, "Z3K : EOF found before header line"},
      // One character cannot hold the trailer; the count itself is right.
      {{"(VORBANIX - [A.TXT : 01/02/89])", "8", "(VORBANIX - END [A.TXT : 01/02/89]) <3>"},
       "Z3K : Not enough byte in input file"},
  };
  for (const Case& c : cases) {
    testkit::ScratchDir dir;
    testkit::WriteFile(dir / "X.Z3K", testkit::DosText(c.lines));
    auto result = RunZ3k(dir, {"D", "X.Z3K"});
    EXPECT_EQ(result.exit_code, 1);
    // Calling back() on an empty vector is undefined, so an empty error output has to end the test
    // here.
    ASSERT_FALSE(result.ErrLines().empty());
    EXPECT_EQ(result.ErrLines().back(), c.message);
  }
}

// The header's name field may hold a path with either kind of separator; only its last part may
// name the file. A field that leaves no usable name must fail instead of creating something.
TEST(Decode, NameFieldNeverLeavesTheOutputDirectory) {
  testkit::ScratchDir dir;
  fs::create_directory(dir / "out");
  struct Case {
    std::string field;
    std::string created;  // in out, empty when nothing may be created
  };
  const Case cases[] = {{"C:\\X\\NAME.EXT", "NAME.EXT"},
                        {"..\\..\\EVIL.TXT", "EVIL.TXT"},
                        {"../../evil2.txt", "evil2.txt"},
                        {"..", ""},
                        {"", ""}};
  for (const Case& c : cases) {
    // The end line names ABC in each case, which shows that the name of the output is taken from
    // the header line.
    testkit::WriteFile(dir / "X.Z3K",
                       testkit::DosText({"(VORBANIX - [" + c.field + " : 06/30/89])", "8L3#$",
                                         "(VORBANIX - END [ABC : 06/30/89]) <7>"}));
    auto result = RunZ3k(dir, {"D", "X.Z3K", "Y", "\\out"});
    if (c.created.empty()) {
      EXPECT_EQ(result.exit_code, 1) << c.field;
      // The first 21 characters are the fixed part of the message; the path that follows is left
      // out of the comparison.
      EXPECT_EQ(result.ErrLines().back().substr(0, 21), "Z3K : Error creating ");
    } else {
      EXPECT_EQ(result.exit_code, 0) << c.field << result.out;
      EXPECT_EQ(testkit::ReadFile(dir / "out" / c.created), "abc") << c.field;
    }
  }
  // Only the files named above were made, all inside the output directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), {}), 3);
  // The root holds X.Z3K and out, nothing else. A file that slipped out of the output directory
  // into its parent would raise this to 3.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);
}

TEST(Decode, AFailedDecodeLeavesTheFileItWouldReplace) {
  testkit::ScratchDir dir;
  auto lines = EncodedLines(dir, z3k_test::RandomBytes(3000, 2));
  // One character less leaves the header and the end line intact, so the decoder gets through the
  // body and fails only at the count.
  lines[3].erase(0, 1);
  testkit::WriteFile(dir / "X.Z3K", testkit::DosText(lines));
  fs::create_directory(dir / "out");
  testkit::WriteFile(dir / "out" / "DATA.BIN", "precious");
  auto replacing = RunZ3k(dir, {"D", "X", "Y", "\\out"});
  EXPECT_EQ(replacing.exit_code, 1);
  EXPECT_EQ(testkit::ReadFile(dir / "out" / "DATA.BIN"), "precious");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), {}), 1);  // no temporary left
  // Into a new file, the bytes decoded before the count check stay on disk.
  fs::remove(dir / "out" / "DATA.BIN");
  auto fresh = RunZ3k(dir, {"D", "X", "\\out"});
  EXPECT_EQ(fresh.exit_code, 1);
  ASSERT_TRUE(testkit::Exists(dir / "out" / "DATA.BIN"));
  // The size is compared and not the content, since the bytes cannot be relied on after the lost
  // character. Close to the original 3000 must be there.
  EXPECT_GT(fs::file_size(dir / "out" / "DATA.BIN"), 2900u);
}

TEST(Encode, NamesThatAreNotDosNamesGivePrintableHeadersAndComeBackUsable) {
  testkit::ScratchDir dir;
  fs::create_directory(dir / "out");
  fs::create_directory(dir / "back");
  struct Case {
    std::string file;
    std::string encoded;  // the encoded text's name
    std::string decoded;  // the name the decoder gives the file back
  };
  // The encoded text takes the part before the first dot, so "station-log.2026-03.tar.gz" gives
  // STATION-LOG.Z3K, while the header keeps the rest of the name for the decoder.
  const Case cases[] = {
      {"my file.txt", "MY_FILE.Z3K", "MY_FILE.TXT"},
      {"station-log.2026-03.tar.gz", "STATION-LOG.Z3K", "STATION-LOG.2026-03.TAR.GZ"},
      // Each byte of a UTF-8 letter becomes "_", as a blank does.
      {"Stra\u00dfe.txt", "STRA__E.Z3K", "STRA__E.TXT"}};
  for (const Case& c : cases) {
    const std::string bytes = z3k_test::RandomBytes(500, 4);
    testkit::WriteFile(dir / c.file, bytes);
    auto encoded = RunZ3k(dir, {"E", (dir / c.file).string(), "\\out"});
    ASSERT_EQ(encoded.exit_code, 0) << encoded.out;
    auto lines = Lines(dir / "out" / c.encoded);
    // "(VORBANIX - [" is 13 characters long; the comparison stops after the name, ahead of the
    // date.
    EXPECT_EQ(lines.front().substr(0, 13 + c.decoded.size()), "(VORBANIX - [" + c.decoded);
    EXPECT_TRUE(lines.back().starts_with("(VORBANIX - END [" + c.decoded + " : ")) << lines.back();
    for (const std::string& line : lines) {
      // Bytes above 126 fail whether char is signed or not: they are then either negative or too
      // large.
      auto printable = [](char ch) { return ch >= 32 && ch <= 126; };
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), printable)) << line;
    }
    auto decoded = RunZ3k(dir, {"D", "\\out\\" + c.encoded, "\\back"});
    ASSERT_EQ(decoded.exit_code, 0) << decoded.out;
    EXPECT_TRUE(testkit::ReadFile(dir / "back" / c.decoded) == bytes) << c.decoded;
  }
}

// Runs z3k under a file-size limit, which makes every write past 16 KiB fail as a full
// disk would.
testkit::RunResult RunWithSmallDisk(const testkit::ScratchDir& dir,
                                    const std::vector<std::string>& z3k_args) {
  testkit::RunSpec run;
  run.program = "z3k";
  run.args = z3k_args;
  run.cwd = dir.path();
  run.env = {{"DOS_ROOT", dir.path().string()}};
  // Every file that a case writes must be larger than these 16384 bytes, or its run would succeed.
  // Input files are not affected, as they are only read.
  run.file_size_limit = 16384;
  return testkit::Run(run);
}

struct WriteFailureCase {
  const char* name;
  std::vector<std::string> args;
  std::string output;   // the file that cannot be written
  std::string message;  // after "Z3K : "
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class WriteFailures : public ::testing::TestWithParam<WriteFailureCase> {};

// The inputs are made with RunZ3k, which sets no limit; only the operation under test runs short
// of space. Each case runs twice, first over an existing file, which must keep its content, and
// then with no file there, where the partial output stays.
TEST_P(WriteFailures, AreReportedAndKeepTheFileTheyWouldReplace) {
  const WriteFailureCase& c = GetParam();
  testkit::ScratchDir dir;
  fs::create_directory(dir / "out");
  // BIG.BIN, its text BIG.Z3K and the pieces BIG.001 and BIG.002 of it.
  testkit::WriteFile(dir / "big.bin", z3k_test::RandomBytes(120000, 6));
  ASSERT_EQ(RunZ3k(dir, {"E", "big.bin"}).exit_code, 0);
  ASSERT_EQ(RunZ3k(dir, {"S", "BIG", "100"}).exit_code, 0);
  // Makes certain that the text was long enough for more than one piece of 100 K, so that Combine
  // has pieces to join.
  ASSERT_TRUE(testkit::Exists(dir / "BIG.002"));
  testkit::WriteFile(dir / "out" / c.output, "old");
  auto replacing = RunWithSmallDisk(dir, c.args);
  EXPECT_EQ(replacing.exit_code, 1);
  // The whole error output is compared, so the message must stand alone, with no usage after it.
  EXPECT_EQ(replacing.ErrLines(), std::vector<std::string>{"Z3K : " + c.message});
  EXPECT_EQ(testkit::ReadFile(dir / "out" / c.output), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), {}), 1);  // no temporary left
  // A new file keeps what could be written, as the operations leave it.
  fs::remove(dir / "out" / c.output);
  auto fresh = RunWithSmallDisk(dir, c.args);
  EXPECT_EQ(fresh.exit_code, 1);
  EXPECT_EQ(fresh.ErrLines(), std::vector<std::string>{"Z3K : " + c.message});
  EXPECT_TRUE(testkit::Exists(dir / "out" / c.output));
}

// The message for Split names the output without a number, "\\OUT\\BIG", although the file that
// fails is BIG.001.
INSTANTIATE_TEST_SUITE_P(Operations, WriteFailures,
                         ::testing::Values(WriteFailureCase{"Encode",
                                                            {"E", "big.bin", "Y", "\\out"},
                                                            "BIG.Z3K",
                                                            "Error Writing to \"\\OUT\\BIG.Z3K\""},
                                           WriteFailureCase{"Decode",
                                                            {"D", "BIG", "Y", "\\out"},
                                                            "BIG.BIN",
                                                            "Error Writing to \"\\OUT\\BIG.BIN\""},
                                           WriteFailureCase{"Split",
                                                            {"S", "BIG", "100", "\\out"},
                                                            "BIG.001",
                                                            "Error Writing to \"\\OUT\\BIG\""},
                                           WriteFailureCase{"Combine",
                                                            {"C", "BIG", "Y", "\\out"},
                                                            "BIG.Z3K",
                                                            "Error Writing to \"\\OUT\\BIG.Z3K\""}),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(Encode, AFileTooLargeForTheCountIsRefused) {
  testkit::ScratchDir dir;
  {
    // resize_file needs an existing file, so an empty one is made first. The overload with an
    // error code does not throw, which lets a file system that refuses the size skip the test.
    testkit::WriteFile(dir / "huge.bin", "");
    std::error_code ec;
    fs::resize_file(dir / "huge.bin", 3'200'000'000ull, ec);  // sparse: no disk used
    if (ec)
      GTEST_SKIP() << "no room for a sparse file";
  }
  auto result = RunZ3k(dir, {"E", "huge.bin"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.ErrLines().back(),
            "Z3K : Error - \"HUGE.BIN\" is larger than 3132972716 bytes, the most that a Z3K "
            "count can carry");
  // The refusal must come before an output file is created, or at least leave none behind.
  EXPECT_FALSE(testkit::Exists(dir / "HUGE.Z3K"));
}

}  // namespace
