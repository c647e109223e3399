// Code page 437, the character set of the DOS text screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of a code-page-437 byte (176 is U+2591, the light shade).
char32_t Cp437ToCodePoint(unsigned char byte);

// The UTF-8 form of a text of code-page-437 bytes.
std::string Cp437ToUtf8(std::string_view text);

// Appends the UTF-8 encoding of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// True when `text` is well-formed UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view text);

// True when the user's locale (LC_ALL, LC_CTYPE or LANG, as the C library reads them)
// has UTF-8 as its character set. Without any of them the locale is "C", which has not.
bool LocaleIsUtf8();

// The plain ASCII stand-in for a code-page-437 character on a screen that cannot show
// the character itself: "#" for the shades and blocks, "|", "-" and "+" for the frame
// lines and corners, "^" "v" "<" ">" for the arrows, "." for the bullets, a blank for 0
// and 255, "?" for the rest beyond ASCII. Printable ASCII stands for itself.
char Cp437AsciiGlyph(unsigned char byte);

// Console text. In a UTF-8 locale a well-formed UTF-8 text is shown as it is, and any
// other text as the code-page-437 characters of its bytes. In another locale the
// graphics of code page 437 become their ASCII stand-ins, whether they come as bytes
// or in their UTF-8 form; every other byte is left as it is, for the locale's own
// character set to show. `ShowsAsItIs` tells when nothing would change.
bool ShowsAsItIs(std::string_view text, bool utf8_locale = LocaleIsUtf8());
std::string ConsoleForm(std::string_view text, bool utf8_locale = LocaleIsUtf8());

// Upper-casing as DOS does it: a to z, and the accented small letters of code page 437
// to their capitals.
unsigned char Cp437UpperChar(unsigned char c);
std::string Cp437UpperCase(std::string_view text);

}  // namespace platform
