/*
 * Makes repeatable test input: mt19937 gives the same sequence for the same seed on every
 * platform, so a failing test can be run again with identical bytes.
 */
#include "z3k/tests/program_helpers.h"

#include <random>

namespace z3k_test {

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

std::string SampleText(size_t size) {
  static const char* const kWords[] = {"QK0QVX", "de",      "bulletin", "the",  "packet",
                                       "radio",  "station", "73",       "mail", "forward",
                                       "and",    "BBS",     "of",       "to",   "node"};
  std::mt19937 random(5);
  std::string text;
  size_t line_start = 0;
  while (text.size() < size) {
    text += kWords[random() % std::size(kWords)];
    // Checked after a whole word is added, so a line ends with the word that takes it past 60
    // characters.
    if (text.size() - line_start > 60) {
      text += "\r\n";
      line_start = text.size();
    } else {
      text += ' ';
    }
  }
  // The loop can overshoot; the cut gives exactly size bytes, even within a word or between CR and
  // LF.
  text.resize(size);
  return text;
}

}  // namespace z3k_test
