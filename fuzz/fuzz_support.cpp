/*
 * Gives the fuzz targets their scratch files, their input splitting and their way to fail. The
 * file helpers work on paths the targets build below one scratch directory, which is made on the
 * first ScratchDir call together with the DOS environment variables, so that call has to come
 * before code that resolves DOS paths. SplitParts and DosTextLines copy nothing: their results are
 * views that last only as long as the caller's text.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {
namespace fs = std::filesystem;

ExactCopy::ExactCopy(std::string_view text) : data_(new char[text.size()]), size_(text.size()) {
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty())
    std::memcpy(data_.get(), text.data(), text.size());
}

namespace {

// Removes the scratch directory when the process ends normally (libFuzzer calls exit at
// the end of a timed run). A crashed run leaves it for run.sh to clean up.
struct ScratchOwner {
  fs::path path;
  ScratchOwner() {
    std::string pattern = (fs::temp_directory_path() / "qvxfuzz.XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
    ::setenv("DOS_ROOT", path.c_str(), 1);
    // A drive letter set outside would let a path leave the scratch directory.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      std::string variable = std::string("DOS_DRIVE_") + letter;
      ::unsetenv(variable.c_str());
    }
  }
  ~ScratchOwner() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

}  // namespace

const fs::path& ScratchDir() {
  static ScratchOwner owner;
  return owner.path;
}

fs::path ScratchSubdir(std::string_view name) {
  fs::path dir = ScratchDir() / name;
  std::error_code ec;
  // An existing directory is no error, so repeated calls are fine.
  fs::create_directories(dir, ec);
  if (ec)
    Fail("cannot make " + dir.string() + ": " + ec.message());
  return dir;
}

void WriteWholeFile(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    Fail("cannot create " + path.string() + ": " + std::strerror(errno));
  // write may take only part of the bytes, so the loop drops what was written and goes on. Empty
  // input skips it, and O_TRUNC has already emptied the file.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      Fail("cannot write " + path.string() + ": " + std::strerror(errno));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0)
    Fail("cannot close " + path.string());
}

void EmptyDirectory(const fs::path& dir) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    fs::remove_all(entry.path(), ec);
  }
}

std::vector<std::string> DirectoryNames(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets callers compare two listings with ==.
  std::sort(names.begin(), names.end());
  return names;
}

// The result has at least one part, and the last keeps any further separators: with max_parts 2,
// three separated texts give the first, then the other two still joined.
std::vector<std::string_view> SplitParts(std::string_view input, size_t max_parts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < max_parts) {
    size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos)
      break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  parts.push_back(input);
  return parts;
}

std::vector<std::string_view> DosTextLines(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Just one CR goes, also on a last line without LF: "a\r\r\n" gives "a\r", and "a\r" gives
    // "a".
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::string BoundaryFiller(std::uint8_t layout, size_t buffer_size) {
  if (layout < 128)
    return {};
  // Layout 200 gives 144, so filler and line end take buffer_size - 144 bytes and the boundary
  // falls 144 bytes into the text. Layout 255 needs 254 + 2, so buffer_size must be at least 256
  // or the subtraction below wraps.
  size_t into_text = 2 * static_cast<size_t>(layout - 128);
  std::string filler(buffer_size - into_text - 2, 'x');
  filler += "\r\n";
  return filler;
}

void Fail(std::string_view what) {
  // A string_view has no terminator, hence the explicit length.
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace fuzz
