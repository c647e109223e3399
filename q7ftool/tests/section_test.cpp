#include "q7ftool/section.h"

#include <gtest/gtest.h>

namespace {

TEST(Mentions, FirstLineAsPieceOfListLine) {
  EXPECT_TRUE(q7ftool::Mentions("815 B$ 230 ALL News", "815 B$ 230 ALL News"));
  EXPECT_TRUE(q7ftool::Mentions("815 B$ 230 ALL News and more", "ALL News"));
  EXPECT_FALSE(q7ftool::Mentions("815 B$ 230 ALL News", "all news"));
  EXPECT_FALSE(q7ftool::Mentions("", "ALL News"));
  // An empty first line is a piece of every line but the empty ones.
  EXPECT_TRUE(q7ftool::Mentions("DIRECTORY FOR MAIL FILES PLACED IN THIS SECTION", ""));
  EXPECT_FALSE(q7ftool::Mentions("", ""));
}

}  // namespace
