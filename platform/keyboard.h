// Keyboard input: typed lines and single keys. From a terminal, keys are read raw and
// without echo; otherwise each character of standard input is one key, so that a
// script can drive every dialog.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// Reads one line from standard input, cut to `width` characters (the rest of the line
// is dropped). Empty when standard input has ended.
std::optional<std::string> ReadTypedLine(size_t width);

// Reads one key without echo. Empty when standard input has ended.
std::optional<unsigned char> ReadKey();

// True when a key is waiting to be read.
bool KeyWaiting();

// Puts the terminal back in the mode it had before the first raw read. Safe to call
// at any time, also from a signal handler.
void RestoreKeyboard();

// True when standard input is a terminal.
bool InputIsTerminal();

}  // namespace platform
