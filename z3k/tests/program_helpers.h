// Helpers for the tests that run the built z3k.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace z3k_test {

// Runs z3k in `dir`, which is also the root of drive C, so that the current directory
// shows as "C:\", in a UTF-8 locale unless `locale` names another.
inline testkit::RunResult RunZ3k(const testkit::ScratchDir& dir, std::vector<std::string> args,
                                 std::optional<std::string> input = std::nullopt,
                                 std::string fake_time = {}, std::string locale = "C.UTF-8") {
  testkit::RunSpec run;
  run.program = "z3k";
  run.args = std::move(args);
  run.cwd = dir.path();
  run.input = std::move(input);
  run.env = {{"DOS_ROOT", dir.path().string()}, {"LC_ALL", std::move(locale)}};
  run.unset_env = {"DOS_DRIVE_D"};
  run.fake_time = std::move(fake_time);
  return testkit::Run(run);
}

// The console lines of a run: standard output, then standard error, where every
// "Z3K : " failure (and only those and the usage after them) must stand.
inline std::vector<std::string> ConsoleLines(const testkit::RunResult& result) {
  std::vector<std::string> lines = result.OutLines();
  for (const std::string& line : lines)
    EXPECT_FALSE(line.starts_with("Z3K : ")) << "a failure on standard output: " << line;
  std::vector<std::string> errors = result.ErrLines();
  lines.insert(lines.end(), errors.begin(), errors.end());
  return lines;
}

// The lines of a golden file beside the tests.
inline std::vector<std::string> GoldenLines(const std::string& name) {
  return testkit::DosLines(testkit::ReadFile(testkit::SourcePath("z3k/tests/golden/" + name)));
}

// The usage that the command line prints after a failure, as --help prints it.
inline const std::vector<std::string>& UsageLines() {
  static const std::vector<std::string> lines = GoldenLines("usage.txt");
  return lines;
}

inline const std::string kScaleLine =
    "0% -------------- 25% ------------- 50% ------------- 75% ------------- 100% ";
inline const std::string kMark = "\u2591";  // the light shade, as the console shows it

inline std::string Marks(size_t n) {
  std::string marks;
  for (size_t i = 0; i < n; ++i) marks += kMark;
  return marks;
}

inline std::string ThreeDigitsForTest(size_t n) {
  std::string digits = std::to_string(n);
  return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// Random bytes from a fixed seed.
std::string RandomBytes(size_t size, unsigned seed);

// Text lines of words, as a sample of a plain text file.
std::string SampleText(size_t size);

}  // namespace z3k_test
