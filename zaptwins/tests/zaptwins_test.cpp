/*
 * Checks the comparison that decides whether a line is dropped as a repeat of the one before.
 */
#include "zaptwins/zaptwins.h"

#include <gtest/gtest.h>

namespace {

TEST(TwinTest, EqualNonEmptyLinesOnly) {
  EXPECT_TRUE(zaptwins::TwinTest("A", "A"));
  EXPECT_FALSE(zaptwins::TwinTest("", ""));
  EXPECT_FALSE(zaptwins::TwinTest("a", "A"));
  EXPECT_FALSE(zaptwins::TwinTest("A", "A "));
}

}  // namespace
