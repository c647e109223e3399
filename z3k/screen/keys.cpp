/*
 * Turns a written key script into the Key values that the menu loops compare against. KeyScript
 * walks the text once from left to right, takes names in braces from kKeyNames and builds their
 * keys through NamedKey.
 */
#include "z3k/screen/keys.h"

#include <array>
#include <utility>

#include "platform/cp437.h"

namespace z3k::screen {
namespace {

constexpr std::array<std::pair<std::string_view, KeyCode>, 13> kKeyNames = {{
    {"F1", KeyCode::kF1},
    {"Esc", KeyCode::kEscape},
    {"Enter", KeyCode::kEnter},
    {"Bksp", KeyCode::kBackspace},
    {"Up", KeyCode::kUp},
    {"Down", KeyCode::kDown},
    {"Left", KeyCode::kLeft},
    {"Right", KeyCode::kRight},
    {"Home", KeyCode::kHome},
    {"End", KeyCode::kEnd},
    {"PgUp", KeyCode::kPageUp},
    {"PgDn", KeyCode::kPageDown},
    {"Other", KeyCode::kOther},
}};

// Enter, Esc and Backspace carry an ASCII code in `ch`, and == compares `ch` too.
// Key::Named(KeyCode::kEnter) would hold 0 there and so differ from Key::Enter().
Key NamedKey(KeyCode code) {
  switch (code) {
    case KeyCode::kEnter:
      return Key::Enter();
    case KeyCode::kEscape:
      return Key::Escape();
    case KeyCode::kBackspace:
      return Key::Backspace();
    default:
      return Key::Named(code);
  }
}

}  // namespace

bool Key::IsLetter(unsigned char c) const {
  return code == KeyCode::kChar && platform::Cp437UpperChar(ch) == platform::Cp437UpperChar(c);
}

std::vector<Key> KeyScript(std::string_view script) {
  std::vector<Key> keys;
  size_t i = 0;
  while (i < script.size()) {
    if (script[i] != '{') {
      keys.push_back(Key::Char(static_cast<unsigned char>(script[i++])));
      continue;
    }
    // Tested before the search for "}", or "{{" would be taken for the start of a name. "{{F1}"
    // gives the four keys {, F, 1 and }.
    if (i + 1 < script.size() && script[i + 1] == '{') {
      keys.push_back(Key::Char('{'));
      i += 2;
      continue;
    }
    size_t close = script.find('}', i);
    if (close == std::string_view::npos) {
      throw std::invalid_argument("key script: unclosed brace");
    }
    // For "{Up}" at i = 0, `close` is 3 and the name is the 2 characters from index 1.
    std::string_view name = script.substr(i + 1, close - i - 1);
    bool found = false;
    for (const auto& [known, code] : kKeyNames) {
      if (known == name) {
        keys.push_back(NamedKey(code));
        found = true;
        break;
      }
    }
    if (!found)
      throw std::invalid_argument("key script: unknown key {" + std::string(name) + "}");
    i = close + 1;
  }
  return keys;
}

}  // namespace z3k::screen
