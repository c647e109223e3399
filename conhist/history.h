// The connect history file "mconhist.qvx". Its reader and writer live in
// common/connect_history.h, where gridmap reads the same file; these are the names the
// program knows them by.
#pragma once

#include <cstddef>

#include "common/connect_history.h"
#include "conhist/station_table.h"
#include "platform/file_writer.h"
#include "platform/text_reader.h"

namespace conhist {

inline constexpr auto& kHistoryFile = common::kConnectHistoryFile;
constexpr size_t kShortestStamp = common::kShortestConnectStamp;

using common::ConnectHistory;
using HistoryHeader = common::ConnectHistoryHeader;

inline HistoryHeader ReadHistoryHeader(platform::TextReader& in) {
  return common::ReadConnectHistoryHeader(in);
}

inline ConnectHistory ReadHistoryBody(platform::TextReader& in, const HistoryHeader& header) {
  return common::ReadConnectHistoryBody(in, header);
}

inline void WriteHistory(platform::FileWriter& out, const ConnectHistory& history) {
  common::WriteConnectHistory(out, history);
}

}  // namespace conhist
