/*
 * Runs the file picker on real scratch directories with scripted keys and checks the path, the
 * status and the frames it showed. Keys are queued before each pick, because the picker reads them
 * all within one call. A small tree serves for order, layout, walking and statuses; seventy files
 * serve for paging and scrolling. The last fixture points DOS_ROOT at a scratch directory, so that
 * paths with a drive letter lead there. The expected results rest on the exact set of names each
 * fixture makes, so a new file there shifts the walks.
 */
#include "z3k/screen/pick_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>

#include "testkit/testkit.h"
#include "z3k/screen/test_backend.h"

namespace fs = std::filesystem;

namespace z3k::screen {
namespace {

// A scratch directory holding:
//   Alpha/inner.z3k   beta/   empty/   .hidden/
//   A.Z3K  a-very-long-name.z3k  b.z3k  c.txt  zeta.Z3K  .dot.z3k
class PickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "Alpha" isn't in this list: it comes into being with the file written into it below.
    for (const char* name : {"beta", "empty", ".hidden"}) fs::create_directory(scratch_ / name);
    testkit::WriteFile(scratch_ / "Alpha" / "inner.z3k", "x");
    for (const char* name :
         {"b.z3k", "A.Z3K", "c.txt", "zeta.Z3K", ".dot.z3k", "a-very-long-name.z3k"}) {
      testkit::WriteFile(scratch_ / name, "x");
    }
  }

  // Ends in a slash, so a test can append a pattern or a relative name directly.
  std::string Dir() const { return scratch_.path().string() + "/"; }

  // Keys the picker doesn't read stay queued, which lets a test check through keys_left() that it
  // stopped at the right one.
  PickResult Pick(const std::string& path, const std::string& keys) {
    backend_.Type(keys);
    return PickFile(screen_, path);
  }

  testkit::ScratchDir scratch_;
  // Must stand before screen_, which is built on it: members are constructed in the order they are
  // declared and destroyed in reverse.
  TestBackend backend_;
  Screen screen_{backend_};
};

TEST_F(PickListTest, DirectoriesComeFirstThenMatchingFilesIgnoringCase) {
  // The pattern picks files only; directories are listed whatever their names. "c.txt" fails the
  // pattern, and names with a leading dot stay out even where they match, as ".dot.z3k" would.
  // "a-very-long-name.z3k" precedes "A.Z3K" because, with case set aside, the second character
  // decides, and '-' sorts before '.'.
  std::vector<PickEntry> expected = {{"..", true},
                                     {"Alpha", true},
                                     {"beta", true},
                                     {"empty", true},
                                     {"a-very-long-name.z3k", false},
                                     {"A.Z3K", false},
                                     {"b.z3k", false},
                                     {"zeta.Z3K", false}};
  PickListing listing = ListForPick(Dir(), "*.Z3K");
  EXPECT_EQ(listing.status, kPickDone);
  EXPECT_EQ(listing.entries, expected);

  std::vector<PickEntry> inside = {{"..", true}, {"inner.z3k", false}};
  EXPECT_EQ(ListForPick(Dir() + "Alpha/", "*.*").entries, inside);
  EXPECT_EQ(ListForPick(Dir() + "nowhere/", "*.*").status, kPickPathNotFound);
}

TEST_F(PickListTest, ListIsDrawnInFiveColumnsAndTheScreenComesBack) {
  screen_.WriteAt(5, 10, "title box", Attr(kWhite, kBlue));
  ScreenModel before = screen_.model();
  // The bar starts on the first file, entry 4. Home takes it to "..", Right to "Alpha", Enter
  // opens that and Esc leaves without a choice. Four keys make four frames, 0 to 3.
  PickResult result = Pick(Dir() + "*.Z3K", "{Home}{Right}{Enter}{Esc}");
  EXPECT_EQ(result.path, "");
  EXPECT_EQ(result.status, kPickDone);

  const ScreenModel& first = backend_.frames().at(0).model;
  EXPECT_EQ(first.At(1, 3).ch, 218);
  EXPECT_EQ(first.At(13, 74).ch, 217);
  // Each entry takes 14 cells, so the five columns start at 4, 18, 32, 46 and 60 and fill the
  // inside of the frame, columns 4 to 73. Entry 4 ends the first row and entry 5 starts the next.
  EXPECT_EQ(first.Text(2, 4, 14), " ..\\          ");
  EXPECT_EQ(first.Text(2, 18, 14), " Alpha\\       ");
  // Between its two blanks a name has 12 cells; a longer one is cut to 11 characters and "~". That
  // is for display only: choosing it returns the full name.
  EXPECT_EQ(first.Text(2, 60, 14), " a-very-long~ ");
  EXPECT_EQ(first.Text(3, 4, 14), " A.Z3K        ");
  EXPECT_EQ(first.AttrAt(2, 60), PickWindow{}.bar_attr);  // on the first file
  EXPECT_EQ(first.AttrAt(2, 4), PickWindow{}.entry_attr);
  EXPECT_EQ(first.cursor_shape(), CursorShape::kHidden);
  EXPECT_NE(first.RowText(1).find("*.Z3K"), std::string::npos);

  const ScreenModel& opened = backend_.frames().at(3).model;  // after Enter on Alpha
  EXPECT_EQ(opened.Text(2, 18, 14), " inner.z3k    ");
  EXPECT_EQ(opened.AttrAt(2, 18), PickWindow{}.bar_attr);
  // "beta" stood here in the list before, so the shorter list must blank the cells it doesn't use.
  EXPECT_EQ(opened.Text(2, 32, 14), std::string(14, ' '));

  EXPECT_TRUE(screen_.model().SameCells(before));
  EXPECT_EQ(screen_.cursor_shape(), CursorShape::kNormal);
}

struct Walk {
  const char* keys;
  const char* chosen;  // relative to the scratch directory; "" for no choice
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Walk.
// A failing case then shows its keys.
void PrintTo(const Walk& walk, std::ostream* out) {
  *out << walk.keys;
}

class PickWalkTest : public PickListTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(PickWalkTest, ArrowsEnterAndEscChooseOrLeave) {
  PickResult result = Pick(Dir() + "*.Z3K", GetParam().keys);
  EXPECT_EQ(result.status, kPickDone);
  std::string chosen = GetParam().chosen;
  EXPECT_EQ(result.path, chosen.empty() ? "" : Dir() + chosen);
  // The picker must end on the last key of the walk, neither earlier nor later.
  EXPECT_EQ(backend_.keys_left(), 0);
}

// The entries are "..", "Alpha", "beta", "empty", then four files, numbered 0 to 7, and the bar
// starts on 4. Down from there would reach 9, past the end, so it stops on 7, "zeta.Z3K". Going
// back through ".." puts the bar on the first file again, not on the directory just left: two
// steps right then lead from 4 to 6, "b.z3k".
INSTANTIATE_TEST_SUITE_P(
    Walks, PickWalkTest,
    ::testing::Values(Walk{"{Esc}", ""}, Walk{"{Enter}", "a-very-long-name.z3k"},
                      Walk{"{Right}{Enter}", "A.Z3K"}, Walk{"{Down}{Enter}", "zeta.Z3K"},
                      Walk{"{Home}{Right}{Enter}{Enter}", "Alpha/inner.z3k"},
                      Walk{"{Home}{Right}{Enter}{Left}{Enter}{Right}{Right}{Enter}", "b.z3k"},
                      Walk{"{Home}{Right}{Enter}{Esc}", ""},
                      Walk{"{End}{Right}{Down}{Enter}", "zeta.Z3K"},
                      // "empty" holds no file: the bar stands on its "..".
                      Walk{"{Left}{Enter}{Enter}{End}{Enter}", "zeta.Z3K"}));

struct Outcome {
  const char* path;  // relative to the scratch directory
  const char* keys;
  int status;
  const char* returned;  // relative; "" for an empty path
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << outcome.path << " " << outcome.keys;
}

class PickOutcomeTest : public PickListTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(PickOutcomeTest, StatusAndPath) {
  const Outcome& outcome = GetParam();
  PickResult result = Pick(Dir() + outcome.path, outcome.keys);
  EXPECT_EQ(result.status, outcome.status);
  std::string returned = outcome.returned;
  EXPECT_EQ(result.path, returned.empty() ? "" : Dir() + returned);
  EXPECT_EQ(backend_.keys_left(), 0);
  // No key is queued for these cases either, so a list would end the test with KeysEnded.
  if (outcome.status != kPickDone) {
    EXPECT_TRUE(backend_.frames().empty());  // no list was shown
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PickOutcomeTest,
    ::testing::Values(Outcome{"*.DAT", "", kPickNoMatch, ""},
                      Outcome{"empty/*.*", "", kPickNoMatch, ""},
                      Outcome{"nowhere/*.Z3K", "", kPickPathNotFound, ""},
                      Outcome{"A.Z3K", "", kPickDone, "A.Z3K"},
                      Outcome{"missing.z3k", "", kPickNameNotFound, "missing.z3k"},
                      Outcome{"Alpha", "{Enter}", kPickDone, "Alpha/inner.z3k"},
                      Outcome{"Alpha/", "{Enter}", kPickDone, "Alpha/inner.z3k"}),
    [](const ::testing::TestParamInfo<Outcome>& param) {
      // Test names may hold only letters, digits and underscores, so the path can't serve as one.
      return "Case" + std::to_string(param.index);
    });

TEST_F(PickListTest, AFileThatVanishesBeforeEnterIsReportedMissing) {
  // The hook runs after the list has been drawn and before the picker gets Enter, so the file goes
  // missing between being shown and being chosen. Right moves the bar from entry 4 to "A.Z3K".
  backend_.OnKeyRead([&](const Key& key) {
    if (key.code == KeyCode::kEnter)
      fs::remove(scratch_ / "A.Z3K");
  });
  PickResult result = Pick(Dir() + "*.Z3K", "{Right}{Enter}");
  EXPECT_EQ(result.status, kPickNameNotFound);
  EXPECT_EQ(result.path, Dir() + "A.Z3K");
  EXPECT_EQ(PickStatusMessage(result), Dir() + "A.Z3K does not exist.");
}

TEST_F(PickListTest, AnUnreadableDirectoryIsACriticalError) {
  // Permission bits don't hold root back, so the listing would succeed and the test would fail.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads every directory";
  fs::create_directory(scratch_ / "locked");
  ::chmod((scratch_ / "locked").c_str(), 0);
  EXPECT_EQ(Pick(Dir() + "locked/*.*", "").status, kPickCriticalError);
}

TEST(PickStatusMessageTest, EachStatusHasItsMessage) {
  EXPECT_EQ(PickStatusMessage({"", kPickDone}), "");
  EXPECT_EQ(PickStatusMessage({"", kPickPathNotFound}), "Path Not Found.");
  EXPECT_EQ(PickStatusMessage({"", kPickNoMatch}), "No Matching Files.");
  EXPECT_EQ(PickStatusMessage({"C:\\X.Z3K", kPickNameNotFound}), "C:\\X.Z3K does not exist.");
  EXPECT_EQ(PickStatusMessage({"", kPickNoMemory}), "Insufficient memory for Directory Function.");
  EXPECT_EQ(PickStatusMessage({"", kPickCriticalError}), "DOS Critical Error.");
  // A status outside the known ones gets the message of a critical error.
  EXPECT_EQ(PickStatusMessage({"", 99}), "DOS Critical Error.");
}

// Seventy files: more rows than the window shows.
class LongPickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 70; ++i) {
      char name[16];
      // The two-digit numbers make the order by name the same as the order by number, which the
      // walks below count on.
      std::snprintf(name, sizeof name, "f%02d.z3k", i);
      testkit::WriteFile(scratch_ / name, "x");
    }
  }

  testkit::ScratchDir scratch_;
  TestBackend backend_;
  Screen screen_{backend_};
};

class LongPickWalkTest : public LongPickListTest, public ::testing::WithParamInterface<Walk> {};

// Up and Down move by 5 entries, a page by 55, which is 11 rows of 5. In the third walk End stands
// on 70, PgUp gives 15, Up 10 and Left 9, which is f08. In the second the bar goes 1, 6, 11, then
// 14, PgDn gives 69, and Down stops at the last entry, 70. Moves past either end stay on the end
// entry.
TEST_P(LongPickWalkTest, BarMovesThroughRowsAndPages) {
  backend_.Type(GetParam().keys);
  PickResult result = PickFile(screen_, scratch_.path().string() + "/*.z3k");
  EXPECT_EQ(result.path, scratch_.path().string() + "/" + GetParam().chosen);
}

// Entry 0 is "..", so file fNN is entry NN + 1.
INSTANTIATE_TEST_SUITE_P(
    Moves, LongPickWalkTest,
    ::testing::Values(Walk{"{End}{Enter}", "f69.z3k"},
                      Walk{"{Down}{Down}{Right}{Right}{Right}{PgDn}{Down}{Enter}", "f69.z3k"},
                      Walk{"{End}{PgUp}{Up}{Left}{Enter}", "f08.z3k"},
                      Walk{"{Left}{Up}{Right}{Enter}", "f00.z3k"},
                      Walk{"{End}{Right}{Down}{Home}{Right}{Enter}", "f00.z3k"}));

TEST_F(LongPickListTest, TheWindowScrollsToKeepTheBarInSight) {
  backend_.Type("{End}{Enter}");
  PickFile(screen_, scratch_.path().string() + "/*.z3k");
  // The frame of the last key read, Enter, which shows the list as End left it.
  const ScreenModel& last = backend_.frames().back().model;
  // 71 entries make rows 0 to 14, and screen rows 2 to 12 show 11 of them. Row 4 starts with entry
  // 20, which is f19; row 14 holds entry 70 alone.
  EXPECT_EQ(last.Text(2, 4, 14), " f19.z3k      ");  // rows 4 to 14 of the list
  EXPECT_EQ(last.Text(12, 4, 14), " f69.z3k      ");
  EXPECT_EQ(last.AttrAt(12, 4), PickWindow{}.bar_attr);
}

class DosPathPickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into saved_ before setenv runs, because setenv may make the pointer from
    // getenv invalid.
    const char* old = std::getenv("DOS_ROOT");
    if (old != nullptr)
      saved_ = old;
    ::setenv("DOS_ROOT", root_.path().c_str(), 1);
    testkit::WriteFile(root_ / "work" / "prog.z3k", "x");
  }
  // The environment belongs to the whole process, so later tests would see a changed DOS_ROOT. A
  // variable that was unset is removed again and not left empty, which is why saved_ is optional.
  void TearDown() override {
    if (saved_) {
      ::setenv("DOS_ROOT", saved_->c_str(), 1);
    } else {
      ::unsetenv("DOS_ROOT");
    }
  }

  testkit::ScratchDir root_;
  std::optional<std::string> saved_;
};

TEST_F(DosPathPickTest, ADosPathKeepsItsDriveAndDirectory) {
  TestBackend backend;
  Screen screen(backend);
  backend.Type("{Enter}");
  PickResult result = PickFile(screen, "C:\\WORK\\*.Z3K");
  EXPECT_EQ(result.status, kPickDone);
  // The directory comes back as the caller spelled it, the file name as it stands on disk.
  EXPECT_EQ(result.path, "C:\\WORK\\prog.z3k");

  // With "sub" added the entries are "..", "sub" and "prog.z3k", and the bar starts on the last.
  // Left and Enter open "sub", Left and Enter go back by "..", and the final Enter takes
  // "prog.z3k". The path must come back without any trace of the detour.
  backend.Type("{Left}{Enter}{Left}{Enter}{Enter}");  // into sub, back up with ".."
  testkit::WriteFile(root_ / "work" / "sub" / "x.z3k", "x");
  EXPECT_EQ(PickFile(screen, "c:\\work\\*.z3k").path, "c:\\work\\prog.z3k");
  backend.Type("{Left}{Enter}{Enter}");
  EXPECT_EQ(PickFile(screen, "C:\\WORK\\*.Z3K").path, "C:\\WORK\\sub\\x.z3k");

  // Without wildcards the name is looked up as DOS does, without regard to case.
  EXPECT_EQ(PickFile(screen, "C:\\WORK\\PROG.Z3K").status, kPickDone);

  std::vector<PickEntry> at_root = {{"work", true}};
  EXPECT_EQ(ListForPick("C:\\", "*.Z3K").entries, at_root);  // a drive's root has no ".."
  EXPECT_EQ(PickFile(screen, "Q:\\*.*").status, kPickPathNotFound);
}

}  // namespace
}  // namespace z3k::screen
