/*
 * Runs the matcher over messages built in memory and checks both the index of the deciding
 * selection line and the report lines given on the way. The helpers turn plain text into a stored
 * message and a parsed selection line; the fixture hands them to a fresh matcher and keeps its
 * reports. A table of header-only cases then covers how single criteria compare, where only match
 * or no match counts.
 */
#include "q7files/match.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace q7files {
namespace {

StoredMessage Message(const std::string& header_line, std::vector<std::string> text = {}) {
  StoredMessage message;
  message.Store(header_line);
  message.Store("");
  for (const std::string& line : text) message.Store(line);
  // Parsed from the full line, since Store keeps only its first 90 characters.
  message.header = common::ParseHeaderLine(header_line);
  return message;
}

SelectionLine Line(const std::string& text) {
  return ParseSelectionLine(text);
}

class MatchMessageTest : public ::testing::Test {
 protected:
  std::optional<size_t> Match(const StoredMessage& message, const SelectionTable& table) {
    reports_.clear();
    // The matcher is gone after this statement, so the sink copies each line into a string of its
    // own.
    return MessageMatcher(table).Match(
        message, "MSG00001.DAT", [this](std::string_view line) { reports_.emplace_back(line); });
  }
  std::vector<std::string> reports_;
};

const StoredMessage kSale =
    Message("815 B$ 230 SALE   QK1AB  QK0BBB 0312 For sale: 2m rig",
            {"Nice modem here", "no MODEM there", "modems", "a Modem", "nothing"});

// A name of 12 characters gets one blank before it and "A" gets twelve; the one of 16 is not cut
// but pushes the rest to the right.
TEST(ReportLineTest, RightAlignsTheNameIn13Columns) {
  // One line's room serves every report: each line replaces the one before, longer or
  // shorter.
  std::string line = "what the last report left";
  MakeReportLine(line, "MSG00001.DAT", kTypeLabel, "B$");
  EXPECT_EQ(line, " ( MSG00001.DAT) - Matching msg TYPE:    B$");
  MakeReportLine(line, "LONGER-NAME.TEXT", kAtLabel, "X");
  EXPECT_EQ(line, " (LONGER-NAME.TEXT) - Matching AT:          X");
  MakeReportLine(line, "A", kToLabel, "ALL");
  EXPECT_EQ(line, " (            A) - Matching TO:          ALL");
}

// TO=ALL fails against SALE, yet the criteria after it are still tested and reported. The reports
// keep their own order: AT comes before the title although the selection line names TITLE first.
TEST_F(MatchMessageTest, ReportsEveryCriterionMetAlsoWhenTheLineFails) {
  EXPECT_EQ(Match(kSale, {Line("TYPE=B$ TO=ALL FROM=QK1AB  TITLE=\"sale\" AT=QK0BBB")}),
            std::nullopt);
  EXPECT_EQ(reports_, (std::vector<std::string>{
                          " ( MSG00001.DAT) - Matching msg TYPE:    B$",
                          " ( MSG00001.DAT) - Matching FROM:        QK1AB",
                          " ( MSG00001.DAT) - Matching AT:          QK0BBB",
                          " ( MSG00001.DAT) - Matching in Title:    SALE",
                      }));
}

// The first line reports its type before TO=SYSOP fails. The third would add a second type report
// if it were tried.
TEST_F(MatchMessageTest, FirstLineThatFitsDecidesAndLaterLinesAreNotTried) {
  SelectionTable table = {Line("TO=SYSOP TYPE=B$"), Line("TO=SALE"), Line("TYPE=B$")};
  EXPECT_EQ(Match(kSale, table), 1u);
  EXPECT_EQ(reports_, (std::vector<std::string>{
                          " ( MSG00001.DAT) - Matching msg TYPE:    B$",
                          " ( MSG00001.DAT) - Matching TO:          SALE",
                      }));
}

TEST_F(MatchMessageTest, TextFoundInFourLinesGivesFourReportLines) {
  EXPECT_EQ(Match(kSale, {Line("TEXT=\"modem\"")}), 0u);
  EXPECT_EQ(reports_,
            std::vector<std::string>(4, " ( MSG00001.DAT) - Matching in text:     MODEM"));
}

TEST_F(MatchMessageTest, TextCountsEachLineOnceAndNeverAcrossALineEnd) {
  // The stored lines lie in one string without separators, so a search that ignored the line ends
  // would find ODEMM where "modem" meets "MO", and one more MODEM in "MO" plus "DEM".
  StoredMessage message = Message("815 B$ 230 SALE   QK1AB  QK0BBB 0312 Rig",
                                  {"modem, modem, modem", "MO", "DEM", "", "MODEM"});
  EXPECT_EQ(Match(message, {Line("TEXT=\"modem\"")}), 0u);
  EXPECT_EQ(reports_,
            std::vector<std::string>(2, " ( MSG00001.DAT) - Matching in text:     MODEM"));
  EXPECT_EQ(Match(message, {Line("TEXT=\"ODEMM\"")}), std::nullopt);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(MatchMessageTest, OneMatcherKeepsNothingFromTheMessageBefore) {
  SelectionTable table = {Line("TITLE=\"rig\" TEXT=\"modem\"")};
  MessageMatcher matcher(table);
  std::vector<std::string> reports;
  auto sink = [&reports](std::string_view line) { reports.emplace_back(line); };
  EXPECT_EQ(matcher.Match(kSale, "A", sink), 0u);
  StoredMessage other = Message("816 B$ 230 SALE   QK1AB  QK0BBB 0312 Antenna", {"no such word"});
  reports.clear();
  EXPECT_EQ(matcher.Match(other, "B", sink), std::nullopt);
  EXPECT_TRUE(reports.empty());
}

TEST_F(MatchMessageTest, AnyValueMatchesSilently) {
  // An empty selection line leaves every criterion at "~", so it decides with index 0 before
  // TYPE=B$ can report anything.
  EXPECT_EQ(Match(kSale, {Line(""), Line("TYPE=B$")}), 0u);
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(Match(kSale, {}), std::nullopt);
}

struct CriterionCase {
  const char* name;
  std::string header_line;
  std::string selection;
  bool matches;
};

// Shows the case by its name in test output.
void PrintTo(const CriterionCase& c, std::ostream* os) {
  *os << c.name;
}

class CriterionTest : public MatchMessageTest,
                      public ::testing::WithParamInterface<CriterionCase> {};

TEST_P(CriterionTest, Decides) {
  const CriterionCase& c = GetParam();
  EXPECT_EQ(Match(Message(c.header_line), {Line(c.selection)}).has_value(), c.matches);
}

const std::string kPrivate = "4711 P  1234 SYSOP  QK7T   QK0B   0101 Modem question";

// FROM=QK7 fails against QK7T because the whole field counts, not its beginning. An empty quoted
// value is not "~" but an empty search text, which a title with characters meets and an empty
// title does not.
INSTANTIATE_TEST_SUITE_P(
    Criteria, CriterionTest,
    ::testing::Values(
        // Values shorter than the blank-filled fields still name them.
        CriterionCase{"ShortFrom", kPrivate, "FROM=QK7T", true},
        CriterionCase{"ShortAtWithBlank", kPrivate, "AT=QK0B ", true},
        CriterionCase{"ShortAtAtEndOfLine", kPrivate, "AT=QK0B", true},
        CriterionCase{"OneLetterType", kPrivate, "TYPE=P", true},
        CriterionCase{"OneLetterTypeIsNotAStatus", kPrivate, "TYPE=PN", false},
        CriterionCase{"OtherFrom", kPrivate, "FROM=QK7", false},
        CriterionCase{"ExactFieldsAreCaseSensitive", kPrivate, "TO=sysop", false},
        CriterionCase{"TitleIgnoresCase", kPrivate, "TITLE=\"mODEM\"", true},
        CriterionCase{"EmptyTitleValueMeetsATitle", kPrivate, "TITLE=\"\"", true},
        CriterionCase{"EmptyTitleValueMissesAnEmptyTitle", "4711 P  1234 SYSOP  QK7T   QK0B   0101",
                      "TITLE=\"\"", false},
        // Only a-z are made capitals.
        CriterionCase{"AccentsKeepTheirCase", "1 B$ 2 ALL    QK1AB  QK0BBB 0312 caf\x82",
                      "TITLE=\"CAF\x90\"", false}),
    [](const ::testing::TestParamInfo<CriterionCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace q7files
