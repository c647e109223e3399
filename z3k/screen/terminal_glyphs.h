// How a cell of the screen looks on the terminal: the glyph of its code-page-437
// character, in UTF-8 or as ASCII, and the curses attributes and colour pair of its
// attribute byte on a terminal with sixteen colours, eight, or none.
#pragma once

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <array>
#include <optional>
#include <string>

#include "z3k/screen/screen_model.h"

namespace z3k::screen {

// The glyph that code page 437 shows for a byte, control codes included.
char32_t GlyphOf(unsigned char ch);

// Plain-text form of a cell for the lines shown while a child program has the terminal.
void AppendPlainGlyph(std::string& out, unsigned char ch, bool utf8);

// The code-page-437 byte above 127 that shows `code_point`, if there is one.
std::optional<unsigned char> Cp437ByteOf(wint_t code_point);

struct Style {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  bool invisible = false;  // drawn as a blank (same colour on same colour)
};

enum class ColourMode { kMonochrome, kEightColours, kSixteenColours };

// The style of every attribute byte in the given mode.
std::array<Style, 256> BuildStyles(ColourMode mode);

// Sets up the colour pairs the terminal can show (after the screen is opened) and says
// which mode that gives.
ColourMode SetUpColours();

}  // namespace z3k::screen
