// conhist's history over any text, and a run over a log after it.
//
// Input: the history file "mconhist.qvx", optionally followed by the part separator and
// the log. The history is read (error 106 for a count that is no number or a header
// that no run wrote, as in a run), the log's connects are counted, the reports are
// written, and the history that the run writes must read back as it was written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conhist/connects.h"
#include "conhist/history.h"
#include "conhist/reports.h"
#include "fuzz/fuzz_support.h"
#include "platform/file_writer.h"
#include "platform/run_time_error.h"
#include "platform/text_reader.h"

namespace {

conhist::ConnectHistory ReadHistory(const std::string& path) {
  platform::TextReader in;
  fuzz::Check(in.Open(path), "cannot open the history");
  conhist::HistoryHeader header = conhist::ReadHistoryHeader(in);
  return conhist::ReadHistoryBody(in, header);
}

bool SameCounts(const conhist::StationRecord& a, const conhist::StationRecord& b) {
  return a.day_counts == b.day_counts && a.hour_counts == b.hour_counts &&
         a.weekday_counts == b.weekday_counts;
}

bool HasNoCounts(const conhist::StationRecord& record) {
  return SameCounts(record, conhist::StationRecord{});
}

// The call sign that a record's line gives back: the six columns it fills.
std::string ReadBack(std::string call_sign) {
  if (call_sign.size() < conhist::kCallSignWidth)
    call_sign.resize(conhist::kCallSignWidth, ' ');
  return call_sign;
}

// A new end record (no call sign) is written without one and comes back with blanks and
// zeros in its call sign, which is how every later run keeps it; only its counts, zero
// in every history a run made, say whether it came back whole.
bool EndAsCreated(const conhist::StationRecord& record) {
  return record.call_sign.empty();
}

void CheckSameHistory(const conhist::ConnectHistory& written, const conhist::ConnectHistory& read) {
  fuzz::Check(read.stored_stamp == written.stored_stamp, "the stamp reads back differently");
  if (written.stored_stamp.size() < conhist::kShortestStamp) {
    // The history of a run that read no log: nothing after the header counts.
    fuzz::Check(read.table.record_count == 1, "a new history reads back with records");
    return;
  }
  fuzz::Check(read.chart.cells == written.chart.cells, "the chart reads back differently");
  fuzz::Check(read.table.record_count == written.table.record_count,
              "the record count reads back differently");
  for (int i = 0; i < written.table.record_count; ++i) {
    const auto& a = written.table.records[static_cast<size_t>(i)];
    const auto& b = read.table.records[static_cast<size_t>(i)];
    if (i + 1 == written.table.record_count && EndAsCreated(a)) {
      if (HasNoCounts(a))
        fuzz::Check(HasNoCounts(b), "the new end record reads back with counts");
      continue;
    }
    fuzz::Check(SameCounts(a, b), "a record's counts read back differently");
    fuzz::Check(ReadBack(a.call_sign) == b.call_sign, "a call sign reads back differently");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const std::string history_path = (fuzz::ScratchDir() / "mconhist.qvx").string();
  static const std::string log_path = (fuzz::ScratchDir() / "msys.log").string();
  static const std::string written_path = (fuzz::ScratchDir() / "written.qvx").string();
  fuzz::ExactCopy input(data, size);
  std::vector<std::string_view> parts = fuzz::SplitParts(input.view(), 2);
  fuzz::WriteWholeFile(history_path, parts[0]);
  fuzz::WriteWholeFile(log_path, parts.size() > 1 ? parts[1] : std::string_view{});

  conhist::ConnectHistory history;
  try {
    history = ReadHistory(history_path);
  } catch (const platform::RunTimeError& error) {
    fuzz::Check(error.number == platform::kInvalidNumber,
                "run-time error " + std::to_string(error.number) + " at " + error.place);
    return 0;
  }
  fuzz::Check(history.table.record_count >= 1 &&
                  history.table.record_count <= static_cast<int>(conhist::kTableRecords),
              "record count outside 1 to 100");

  try {
    platform::TextReader log;
    fuzz::Check(log.Open(log_path), "cannot open the log");
    conhist::TurnedAway turned_away = conhist::CountNewConnects(log, history);
    conhist::TurnedAwayLines(turned_away);
    fuzz::Check(history.table.record_count >= 1 &&
                    history.table.record_count <= static_cast<int>(conhist::kTableRecords),
                "record count outside 1 to 100 after counting");
    platform::FileWriter report;
    fuzz::Check(report.Open("/dev/null", platform::FileWriter::Mode::kAppend), "no /dev/null");
    conhist::WriteReports(report, history);
    report.Close();

    platform::FileWriter out = platform::FileWriter::CreateOrThrow(written_path);
    conhist::WriteHistory(out, history);
    out.Close();
    conhist::ConnectHistory again = ReadHistory(written_path);
    CheckSameHistory(history, again);
  } catch (const platform::RunTimeError& error) {
    fuzz::Fail("run-time error " + std::to_string(error.number) + " at " + error.place);
  }
  return 0;
}
