// The settings file: what it sets, and the one line that refuses a bad one.
#include "daily/config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace daily {
namespace {

// The text mixes a comment, a blank line, both kinds of line end, spaces around keys and values,
// and a last line without a newline. AGE_LIMIT_DAY is not in it, so the 30 below is the default.
TEST(Config, ReadsEveryKeyAndKeepsDefaultsForTheOthers) {
  ConfigRead read = ParseConfig(
      "# the station\r\n\nDOS_ROOT = /srv/bbs\nKEEP_DAYS=7\n  AGE_LIMIT_NIGHT=14  \n"
      "REPORTS=/var/lib/qvx/reports\nNIGHT_UNTIL=5\nPROGRAMS=/opt/qvx/bin",
      "daily.conf", "/elsewhere");
  ASSERT_TRUE(read.config) << ErrorLine(read.error);
  EXPECT_EQ(read.config->dos_root, "/srv/bbs");
  EXPECT_EQ(read.config->dos_root_line, 3);
  EXPECT_EQ(read.config->keep_days, 7);
  EXPECT_EQ(read.config->age_limit_day, 30);
  EXPECT_EQ(read.config->age_limit_night, 14);
  EXPECT_EQ(read.config->night_until, 5);
  EXPECT_EQ(read.config->reports, "/var/lib/qvx/reports");
  EXPECT_EQ(read.config->programs, "/opt/qvx/bin");
}

TEST(Config, TakesDosRootFromTheEnvironmentWhenTheFileHasNone) {
  ConfigRead read = ParseConfig("KEEP_DAYS=3\n", "daily.conf", "/srv/bbs");
  ASSERT_TRUE(read.config);
  EXPECT_EQ(read.config->dos_root, "/srv/bbs");
  EXPECT_EQ(read.config->dos_root_line, 0);
  // The default stays a DOS path here; parsing does not turn it into a Linux one.
  EXPECT_EQ(read.config->reports, "\\msys\\reports");
  EXPECT_EQ(read.config->keep_days, 3);
  EXPECT_EQ(read.config->age_limit_night, 21);
}

TEST(Config, RefusesABadLineNamingFileLineAndKey) {
  struct Case {
    std::string text;
    std::optional<std::string> environment;
    std::string line;
  };
  // Most cases pass "/srv" as the environment's root so that a missing DOS_ROOT is not what gets
  // reported; {} stands for a variable that is not set. A bad root from the environment is
  // reported under "the environment" in place of a file and line, and a line without "=" is quoted
  // whole where the key would stand.
  const Case cases[] = {
      {"DOS_ROOT=/srv\nKEEP_DAY=3\n", {}, "qvx-daily: d.conf:2: KEEP_DAY: unknown key"},
      {"KEEP_DAYS=0\n", "/srv",
       "qvx-daily: d.conf:1: KEEP_DAYS: a number of days from 1 to 36500 is expected, not \"0\""},
      {"\nAGE_LIMIT_DAY=30 days\n", "/srv",
       "qvx-daily: d.conf:2: AGE_LIMIT_DAY: a number of days from 0 to 32767 is expected, not "
       "\"30 days\""},
      {"NIGHT_UNTIL=25\n", "/srv",
       "qvx-daily: d.conf:1: NIGHT_UNTIL: an hour from 0 to 24 is expected, not \"25\""},
      {"DOS_ROOT=srv/bbs\n",
       {},
       "qvx-daily: d.conf:1: DOS_ROOT: a Linux directory from \"/\" is expected, not \"srv/bbs\""},
      {"KEEP_DAYS=3\nKEEP_DAYS=4\n", "/srv",
       "qvx-daily: d.conf:2: KEEP_DAYS: given before on line 1"},
      {"DOS_ROOT /srv\n", {}, "qvx-daily: d.conf:1: DOS_ROOT /srv: a line KEY=VALUE is expected"},
      {"REPORTS=\\msys\\reports\nREPORTS=c:\\r\n", "/srv",
       "qvx-daily: d.conf:2: REPORTS: given before on line 1"},
      {"REPORTS=reports\n", "/srv",
       "qvx-daily: d.conf:1: REPORTS: a DOS path from a root (\\msys\\reports) or a Linux path "
       "from \"/\" is expected, not \"reports\""},
      {"# nothing\n", {}, "qvx-daily: d.conf: DOS_ROOT: not set, here or in the environment"},
      {"", "relative",
       "qvx-daily: the environment: DOS_ROOT: a Linux directory from \"/\" is expected, not "
       "\"relative\""},
  };
  for (const Case& c : cases) {
    ConfigRead read = ParseConfig(c.text, "d.conf", c.environment);
    EXPECT_FALSE(read.config) << c.text;
    // The whole line is compared, so a change to the wording of a message or to an accepted range
    // has to be made here too.
    EXPECT_EQ(ErrorLine(read.error), c.line) << c.text;
  }
}

TEST(Config, KeepsAValueAsDataNeverAsShell) {
  // The dollar sign, parentheses, inner space and semicolon must all come through unchanged; only
  // the line's end closes the value.
  ConfigRead read = ParseConfig("DOS_ROOT=/srv/$(touch x);bbs\n", "d.conf", {});
  ASSERT_TRUE(read.config);
  EXPECT_EQ(read.config->dos_root, "/srv/$(touch x);bbs");
}

}  // namespace
}  // namespace daily
