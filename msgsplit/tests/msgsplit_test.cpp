/*
 * Checks IsBulletinLine directly at its limit: column 14, index 13, is the last place where the
 * first dollar counts, and a line without one is no bulletin.
 */
#include "msgsplit/msgsplit.h"

#include <gtest/gtest.h>

namespace {

TEST(IsBulletinLine, FirstDollarWithinFourteenColumns) {
  EXPECT_TRUE(msgsplit::IsBulletinLine("1234 B$ ALL"));
  EXPECT_TRUE(msgsplit::IsBulletinLine("1234567890123$"));    // column 14
  EXPECT_FALSE(msgsplit::IsBulletinLine("12345678901234$"));  // column 15
  EXPECT_FALSE(msgsplit::IsBulletinLine("12345678901234$ $"));
  EXPECT_FALSE(msgsplit::IsBulletinLine("no dollar at all"));
  EXPECT_FALSE(msgsplit::IsBulletinLine(""));
}

}  // namespace
