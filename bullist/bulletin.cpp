#include "bullist/bulletin.h"

namespace bullist {
namespace {

// The status marks stand among the first words of the line; a "$" further right is
// part of the title.
constexpr size_t kLastMarkColumn = 19;

bool BeginsWithinMarkColumns(std::string_view line, std::string_view mark) {
  size_t found = line.find(mark);
  return found != std::string_view::npos && found < kLastMarkColumn;
}

}  // namespace

bool IsListedBulletin(std::string_view header_line) {
  return BeginsWithinMarkColumns(header_line, "B$") || BeginsWithinMarkColumns(header_line, "P$");
}

HeaderKind KindOfHeader(std::string_view header_line) {
  if (header_line.find('$') == std::string_view::npos)
    return HeaderKind::kPrivate;
  if (IsListedBulletin(header_line))
    return HeaderKind::kBulletin;
  return HeaderKind::kOther;
}

}  // namespace bullist
