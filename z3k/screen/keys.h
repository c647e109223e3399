// Keys as the menu reads them: a printable (or control) character in code page 437, or
// one of the extended keys the menu and the pick list act on.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace z3k::screen {

enum class KeyCode {
  kChar,  // `ch` holds the code-page-437 byte
  kEnter,
  kEscape,
  kBackspace,
  kF1,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kOther,  // an extended key that nothing here acts on (F2, Insert, ...)
};

struct Key {
  KeyCode code = KeyCode::kOther;
  // The character of a kChar key; for Enter, Esc and Backspace their ASCII code
  // (13, 27, 8); 0 for the other extended keys.
  unsigned char ch = 0;

  static Key Char(unsigned char c) { return {KeyCode::kChar, c}; }
  static Key Enter() { return {KeyCode::kEnter, 13}; }
  static Key Escape() { return {KeyCode::kEscape, 27}; }
  static Key Backspace() { return {KeyCode::kBackspace, 8}; }
  static Key Named(KeyCode code) { return {code, 0}; }

  bool IsChar() const { return code == KeyCode::kChar; }
  // True for the character `c` in either case (code-page-437 letters included).
  bool IsLetter(unsigned char c) const;
  bool operator==(const Key&) const = default;
};

// Thrown by a key read when no key can come any more: a test script has run out, or
// the terminal has gone. Loops that wait for a particular key therefore always end.
class KeysEnded : public std::runtime_error {
 public:
  KeysEnded() : std::runtime_error("no more keys") {}
};

// The keys of a script: each character is one key, and named keys stand in braces:
// {F1} {Esc} {Enter} {Bksp} {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn}
// {Other}; "{{" is the brace itself. An unknown name throws std::invalid_argument.
std::vector<Key> KeyScript(std::string_view script);

}  // namespace z3k::screen
