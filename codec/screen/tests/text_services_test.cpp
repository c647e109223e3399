/*
 * Checks the date format and the code page 437 upper-casing against fixed values.
 */
#include "codec/screen/text_services.h"

#include <gtest/gtest.h>

namespace z3k::screen {
namespace {

TEST(TextServicesTest, DatesAreMonthDayTwoDigitYear) {
  EXPECT_EQ(FormatDate({2026, 3, 10, 9, 59, 0, 0, 2}), "03/10/26");
  EXPECT_EQ(FormatDate({1999, 12, 31, 0, 0, 0, 0, 5}), "12/31/99");
  // 2000 % 100 is 0, so the year shows as "00" only through the zero padding.
  EXPECT_EQ(FormatDate({2000, 1, 1, 0, 0, 0, 0, 6}), "01/01/00");
}

TEST(TextServicesTest, UpperCasingCoversCodePage437Letters) {
  EXPECT_EQ(UpperCase("c:\\work\\prog.z3k"), "C:\\WORK\\PROG.Z3K");
  EXPECT_EQ(UpperCase("\x82t\x81"), "\x90T\x9A");  // e acute, u umlaut
  EXPECT_EQ(UpperChar('{'), '{');
}

}  // namespace
}  // namespace z3k::screen
