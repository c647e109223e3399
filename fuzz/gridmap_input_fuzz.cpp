// gridmap's reading of any file: told apart as a forwarding history, a connect history or
// a kwb report, or refused with a reason; what it reads becomes a page and a terminal view.
//
// Input: the file. A refusal is a BadInput and nothing else (no run-time error gets
// out); a page is valid UTF-8 in which nothing of the file stands as markup, and the
// plain terminal view holds no escape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "gridmap/inputs.h"
#include "gridmap/page.h"
#include "gridmap/terminal.h"
#include "platform/cp437.h"
#include "platform/run_time_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const std::string path = (fuzz::ScratchDir() / "input").string();
  fuzz::ExactCopy input(data, size);
  fuzz::WriteWholeFile(path, input.view());
  gridmap::Source source;
  try {
    source = gridmap::ReadInput(path);
  } catch (const gridmap::BadInput& bad) {
    fuzz::Check(bad.file == path && !bad.reason.empty(), "a refusal without file or reason");
    return 0;
  } catch (const platform::RunTimeError& error) {
    fuzz::Fail("run-time error " + std::to_string(error.number) + " at " + error.place);
  }
  const std::string page =
      gridmap::Page(gridmap::Drawing{{source}, {}, std::nullopt}, "2026-03-22 06:30");
  fuzz::Check(platform::IsValidUtf8(page), "the page is not UTF-8");
  fuzz::Check(page.find("<script") == std::string::npos, "markup from the file in the page");
  for (const std::string& line :
       gridmap::TerminalLines(gridmap::Drawing{{source}, {}, std::nullopt}, false)) {
    fuzz::Check(line.find('\x1b') == std::string::npos, "an escape in the plain view");
  }
  return 0;
}
