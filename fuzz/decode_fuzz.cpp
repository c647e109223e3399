// DecodeFile over any text, in both faces of the program.
//
// Input: one layout byte (128 or more puts a long foreign line ahead of the text, so
// that the line buffer refills inside it), then the text. The command line stops at the
// first error, the menu goes on after some; a text that the command line decodes the
// menu must decode to the same bytes. The lines that the line buffer hands out are
// checked against a plain model of DOS text lines first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/codec_harness.h"
#include "fuzz/fuzz_support.h"
#include "platform/text_reader.h"
#include "z3k/line_buffer.h"
#include "z3k/operations.h"

namespace {

constexpr size_t kLineBufferBlock = platform::TextReader::kBlockSize;

void CheckLineBuffer(const std::filesystem::path& path, std::string_view text) {
  const std::vector<std::string_view> model = fuzz::DosTextLines(text);
  z3k::LineBuffer lines;
  fuzz::Check(lines.Open(path.string()), "cannot open the text");
  for (int pass = 0; pass < 2; ++pass) {
    for (std::string_view expected : model) {
      fuzz::Check(!lines.AtEnd(), "AtEnd before the last line");
      fuzz::Check(lines.ReadLine() == expected.substr(0, z3k::LineBuffer::kWidth),
                  "the line buffer differs from the model");
    }
    fuzz::Check(lines.AtEnd(), "AtEnd false after the last line");
    fuzz::Check(lines.ReadLine().empty(), "a line past the end is not empty");
    fuzz::Check(lines.Open(path.string()), "cannot open the text again");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  static const std::filesystem::path input = fuzz::CodecInputDir() / "IN.Z3K";
  std::string text = fuzz::BoundaryFiller(data[0], kLineBufferBlock);
  text.append(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::WriteWholeFile(input, text);
  CheckLineBuffer(input, text);

  fuzz::CodecOutcome command_line = fuzz::RunCodec(z3k::DecodeFile, "IN.Z3K", false);
  fuzz::CodecOutcome menu = fuzz::RunCodec(z3k::DecodeFile, "IN.Z3K", true);
  if (command_line.result == 0) {
    fuzz::Check(menu.result == 0 && menu.errors == 0,
                "the menu fails a text the command line decodes");
    fuzz::Check(menu.output == command_line.output, "the menu decodes other bytes");
  }
  return 0;
}
