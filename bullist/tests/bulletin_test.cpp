/*
 * Checks the sorting of header lines and the choice of import path by direct calls, with no files
 * involved. A table of cases feeds one parameterized test, which compares both the kind and the
 * listed flag for each line. The edges of the mark columns, 1, 19 and 20, have cases of their own.
 */
#include "bullist/bulletin.h"

#include <gtest/gtest.h>

#include <string>

#include "bullist/import_file.h"

namespace {

using bullist::HeaderKind;

struct HeaderCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string line;
  HeaderKind kind;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

class HeaderKinds : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderKinds, SortsHeaderLine) {
  const HeaderCase& c = GetParam();
  EXPECT_EQ(bullist::KindOfHeader(c.line), c.kind);
  // Both kPrivate and kOther expect false here.
  EXPECT_EQ(bullist::IsListedBulletin(c.line), c.kind == HeaderKind::kBulletin);
}

// The mark column is where "B$" or "P$" begins; 18 characters ahead of it put it at 19.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderKinds,
    ::testing::Values(
        HeaderCase{"BulletinAtColumn5", "815 B$ 230 ALL    ABCDE  XYZ    0312 Test title",
                   HeaderKind::kBulletin},
        HeaderCase{"BulletinAtColumn7", "12345 B$ 230 ALL    ABCDE  XYZ    0312 Title",
                   HeaderKind::kBulletin},
        HeaderCase{"BulletinAtColumn1", "B$", HeaderKind::kBulletin},
        HeaderCase{"PersonalBulletinAtColumn19", std::string(18, '1') + "P$ ALL",
                   HeaderKind::kBulletin},
        HeaderCase{"MarkAtColumn20", std::string(19, '1') + "B$ ALL", HeaderKind::kOther},
        HeaderCase{"DollarOnlyInTitle", "815 BN 230 ALL    ABCDE  XYZ    0312 Price $5",
                   HeaderKind::kOther},
        HeaderCase{"TrafficMarkIsNoBulletin", "815 T$ 230 ALL    ABCDE  XYZ    0312 Title",
                   HeaderKind::kOther},
        HeaderCase{"NoDollar", "815 PN 230 QK0QVX ABCDE  XYZ    0312 Hello", HeaderKind::kPrivate},
        HeaderCase{"EmptyLine", "", HeaderKind::kPrivate}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(ImportPath, OneParameterNamesTheFileOtherwiseDefault) {
  EXPECT_EQ(bullist::ImportPathFromArgs({}), "\\msys\\a-import.txt");
  EXPECT_EQ(bullist::ImportPathFromArgs({"out.txt"}), "out.txt");
  // A second parameter discards the first as well: "a.txt" is not used.
  EXPECT_EQ(bullist::ImportPathFromArgs({"a.txt", "b.txt"}), "\\msys\\a-import.txt");
}

}  // namespace
