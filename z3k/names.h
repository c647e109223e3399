// File names and paths as z3k handles them: DOS paths (drive, backslashes, upper-cased
// names) and Linux paths (beginning with "/", kept as typed), both opened through the
// platform layer.
#pragma once

#include <string>
#include <string_view>

namespace z3k {

struct PathParts {
  std::string dir;   // empty, a drive ("A:"), or ending with a separator
  std::string name;  // upper-cased, never cut
};

// Splits a path into its directory and file name. A DOS path loses its drive and
// directories up to the last "\" or "/" into `dir`, and both parts are upper-cased. A
// Linux path (beginning with "/") is split at its last "/" only, and its directory keeps
// its case, because Linux directories are found by their exact names.
PathParts SplitPath(std::string_view path);

bool IsLinuxPath(std::string_view path);

// Upper-casing as DOS does it (a to z and the accented small letters of code page 437).
// A name that is UTF-8 with letters beyond ASCII only has a to z upper-cased: the code
// page rule would change bytes inside its multi-byte characters.
std::string UpperCaseName(std::string_view text);

// `dir` ending with a separator: "/" for a Linux path, else "\".
std::string WithDirSeparator(std::string_view dir);

// The path to open or create for `name` in `dir` (as RunState holds them). The platform
// finds DOS paths without regard to case; in a Linux directory an existing entry that
// matches without regard to case is used the same way, so that upper-cased names find
// the files they came from.
std::string FilePath(std::string_view dir, std::string_view name);

// The name up to, not including, its first ".".
std::string_view NameBase(std::string_view name);
bool HasDot(std::string_view text);

// The name as it goes into a header line. Blanks, ":", "\", "<", ">" and every byte
// outside printable ASCII become "_" (a UTF-8 letter such as the sharp s gives one "_"
// for each of its bytes): a DOS name never holds them, the readers of the header and end
// lines take them as the end of the name, as directory separators, or as the brackets of
// the count, and mail carries nothing but printable ASCII unchanged.
std::string HeaderName(std::string_view name);

// True when `name` (one component, from a header) can be created inside a directory.
bool IsCreatableName(std::string_view name);

}  // namespace z3k
