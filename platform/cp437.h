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
void AppendUtf8(std::string& out, char32_t code_point);

// True when `text` is well-formed UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view text);

// Upper-casing as DOS does it: a to z, and the accented small letters of code page 437
// to their capitals.
unsigned char Cp437UpperChar(unsigned char byte);
std::string Cp437UpperCase(std::string_view text);

}  // namespace platform
