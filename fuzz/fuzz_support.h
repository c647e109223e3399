// Helpers shared by the fuzz targets: exact-size copies of the input, a scratch
// directory of the process's own that stands for drive C, the one input file that the
// file readers open, and inputs made of several parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A heap copy of exactly the bytes given, with no terminator behind them: a read one
// byte past the end lands outside the allocation, where AddressSanitizer sees it.
class ExactCopy {
 public:
  explicit ExactCopy(std::string_view text);
  ExactCopy(const std::uint8_t* data, size_t size)
      : ExactCopy(std::string_view(reinterpret_cast<const char*>(data), size)) {}
  std::string_view view() const { return {data_.get(), size_}; }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_;
};

// The process's scratch directory, made on first use and removed at exit. It is also
// DOS_ROOT, so that every DOS path the code builds stays inside it.
const std::filesystem::path& ScratchDir();

// A directory below the scratch directory, made on first use.
std::filesystem::path ScratchSubdir(std::string_view name);

// Writes `bytes` into the file, replacing what it held; aborts when it cannot, since a
// target that reads a stale file tests nothing.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Removes everything inside a directory, leaving the directory.
void EmptyDirectory(const std::filesystem::path& dir);

// The entries of a directory, names only, sorted.
std::vector<std::string> DirectoryNames(const std::filesystem::path& dir);

// The line that parts an input made of several files (a history and a log, the pieces
// of a split text): the parts are the texts between separators.
inline constexpr std::string_view kPartSeparator = "\n--8<--\n";
std::vector<std::string_view> SplitParts(std::string_view input, size_t max_parts);

// A filler line of `length` bytes (line end included) that pushes the text after it
// across the refill boundary of a reader's buffer: a layout byte of 128 or more puts
// the boundary 2 * (byte - 128) bytes into the text, below 128 there is no filler.
std::string BoundaryFiller(std::uint8_t layout, size_t buffer_size);

// The lines of a DOS text as the text readers are meant to hand them out, uncut: a
// Ctrl-Z ends the text, LF ends a line and a CR just before it belongs to the line end,
// and a last line without a line end still counts.
std::vector<std::string_view> DosTextLines(std::string_view text);

// Stops the run with a message when a property of the code under test does not hold;
// libFuzzer then keeps the input as a crash.
[[noreturn]] void Fail(std::string_view what);
inline void Check(bool holds, std::string_view what) {
  if (!holds)
    Fail(what);
}

}  // namespace fuzz
