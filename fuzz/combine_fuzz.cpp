// CombinePieces over any pieces, in both faces of the program.
//
// Input: one layout byte (128 or more puts a long foreign line ahead of each piece, so
// that the line buffer refills inside it), then the pieces P.001, P.002, ... parted by
// the part separator. Pieces that the command line combines the menu must combine to
// the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/codec_harness.h"
#include "fuzz/fuzz_support.h"
#include "platform/text_reader.h"
#include "z3k/numbers.h"
#include "z3k/operations.h"

namespace {

constexpr size_t kLineBufferBlock = platform::TextReader::kBlockSize;
constexpr size_t kMostPieces = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  fuzz::ExactCopy input(data + 1, size - 1);
  std::vector<std::string_view> pieces = fuzz::SplitParts(input.view(), kMostPieces);
  const std::filesystem::path dir = fuzz::CodecInputDir();
  fuzz::EmptyDirectory(dir);
  const std::string filler = fuzz::BoundaryFiller(data[0], kLineBufferBlock);
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string piece = filler;
    piece.append(pieces[i]);
    fuzz::WriteWholeFile(dir / ("P." + z3k::ThreeDigits(static_cast<std::int64_t>(i + 1))), piece);
  }

  fuzz::CodecOutcome command_line = fuzz::RunCodec(z3k::CombinePieces, "P", false);
  fuzz::CodecOutcome menu = fuzz::RunCodec(z3k::CombinePieces, "P", true);
  if (command_line.result == 0) {
    fuzz::Check(menu.result == 0, "the menu fails pieces the command line combines");
    fuzz::Check(menu.output == command_line.output, "the menu combines another text");
  }
  return 0;
}
