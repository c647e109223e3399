/*
 * Checks the key notation that the other screen tests type with, the matching of letters, and the
 * order in which the test backend hands out its keys.
 */
#include "z3k/screen/keys.h"

#include <gtest/gtest.h>

#include "z3k/screen/screen.h"
#include "z3k/screen/test_backend.h"

namespace z3k::screen {
namespace {

TEST(KeyScriptTest, CharactersAndNamedKeys) {
  // "{{" gives one plain brace, so "{{{Enter}" is a brace and then Enter; the blank that ends the
  // script is a key too.
  std::vector<Key> expected = {
      Key::Char('E'), Key::Escape(),    Key::Named(KeyCode::kF1), Key::Char('{'),
      Key::Enter(),   Key::Backspace(), Key::Named(KeyCode::kUp), Key::Named(KeyCode::kPageDown),
      Key::Char(' ')};
  EXPECT_EQ(KeyScript("E{Esc}{F1}{{{Enter}{Bksp}{Up}{PgDn} "), expected);
  EXPECT_EQ(Key::Enter().ch, 13);
  EXPECT_EQ(Key::Escape().ch, 27);
}

TEST(KeyScriptTest, BadScriptsAreRefused) {
  EXPECT_THROW(KeyScript("{F13}"), std::invalid_argument);
  EXPECT_THROW(KeyScript("a{Esc"), std::invalid_argument);
}

TEST(KeyTest, LettersMatchInEitherCase) {
  EXPECT_TRUE(Key::Char('y').IsLetter('Y'));
  EXPECT_TRUE(Key::Char('Y').IsLetter('y'));
  EXPECT_TRUE(Key::Char(130).IsLetter(144));  // e acute and its capital in code page 437
  EXPECT_FALSE(Key::Char('n').IsLetter('Y'));
  // A named key matches no letter, not even code 0.
  EXPECT_FALSE(Key::Named(KeyCode::kF1).IsLetter(0));
}

TEST(TestBackendTest, TypedAheadKeysAreDroppedAndScriptedOnesKept) {
  TestBackend backend;
  Screen screen(backend);
  backend.TypeAhead("xy");
  backend.Type("k");
  EXPECT_TRUE(screen.KeyWaiting());
  screen.DiscardTypeAhead();
  EXPECT_EQ(backend.keys_left(), 1);
  EXPECT_TRUE(screen.ReadKey().IsLetter('k'));
  EXPECT_FALSE(screen.KeyWaiting());
  // With both queues empty a read throws instead of waiting, so a test that runs out of keys fails
  // and doesn't hang.
  EXPECT_THROW(screen.ReadKey(), KeysEnded);
}

}  // namespace
}  // namespace z3k::screen
