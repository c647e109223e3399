// The extractor's control file over any text: ReadSelections on the file, and each line
// through ParseSelectionLine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/run_time_error.h"
#include "q7files/selection.h"

namespace {

// The limits are inclusive and an empty field passes; path gets no limit here.
void CheckWidths(const q7files::SelectionLine& selection) {
  fuzz::Check(selection.type.size() <= 2, "Type wider than 2");
  fuzz::Check(selection.to.size() <= 6, "To wider than 6");
  fuzz::Check(selection.from.size() <= 6, "From wider than 6");
  fuzz::Check(selection.at.size() <= 6, "At wider than 6");
  fuzz::Check(selection.file_name.size() <= 8, "file name wider than 8");
  fuzz::Check(selection.title.size() <= 20, "title wider than 20");
  fuzz::Check(selection.text.size() <= 20, "text wider than 20");
}

bool SameSelection(const q7files::SelectionLine& a, const q7files::SelectionLine& b) {
  return a.type == b.type && a.to == b.to && a.from == b.from && a.at == b.at &&
         a.file_name == b.file_name && a.title == b.title && a.text == b.text && a.path == b.path;
}

}  // namespace

// The same bytes go two ways: through the file into ReadSelections, and through DosTextLines into
// ParseSelectionLine. Both must give equal selections, line by line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const std::string path = (fuzz::ScratchDir() / "q7files.dat").string();
  fuzz::ExactCopy input(data, size);
  fuzz::WriteWholeFile(path, input.view());

  q7files::SelectionTable table;
  try {
    // No text may make the read fail: a run-time error here is a finding, not a refused input.
    table = q7files::ReadSelections(path);
  } catch (const platform::RunTimeError& error) {
    fuzz::Fail("run-time error " + std::to_string(error.number) + " at " + error.place);
  }
  // The lines are views into input, which has to outlive them.
  std::vector<std::string_view> lines = fuzz::DosTextLines(input.view());
  // The last line is read but never used.
  fuzz::Check(table.size() == (lines.empty() ? 0 : lines.size() - 1),
              "ReadSelections did not give one selection for each line but the last");
  // The last line has no table entry, so only its widths are checked: for three lines the table
  // holds two selections, and i = 2 skips the comparison.
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only the first 255 characters are parsed, so a line of 300 must match a table entry made
    // from its first 255.
    fuzz::ExactCopy line(lines[i].substr(0, 255));
    q7files::SelectionLine selection = q7files::ParseSelectionLine(line.view());
    CheckWidths(selection);
    if (i < table.size()) {
      fuzz::Check(SameSelection(selection, table[i]), "the file's selection differs from its line");
    }
  }
  return 0;
}
