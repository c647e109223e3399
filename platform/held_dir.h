// Calls on the entries of a directory held open (OpenDirectory), each entry named exactly
// as a search of that directory gave it. A name is never mapped as a DOS path again, so a
// Linux name that holds a "\" stays the one entry it is, and a directory that is renamed
// or replaced once it is held cannot send a call somewhere else.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

namespace platform {

// Opens the subdirectory `name` of `parent`, exactly as it stands there, never through a
// symbolic link. Null, with the errno in `error`, when it cannot be opened (ENOENT or
// ENOTDIR when there is no such directory any more, ELOOP when the entry is a link).
std::unique_ptr<OpenDirectory> OpenSubdirectory(const OpenDirectory& parent, std::string_view name,
                                                int& error);

// Makes the held directory the current directory; 0, or the errno when it cannot be
// entered.
int EnterDirectory(const OpenDirectory& dir);

// Erases the file `name` of the held directory; run-time error when it cannot.
void EraseFileIn(const OpenDirectory& dir, std::string_view name);

// Every name in the held directory but "." and "..", in no particular order; false, with
// the errno in `error`, when the directory cannot be read.
bool ReadNamesIn(const OpenDirectory& dir, std::vector<std::string>& names, int& error);

// The entry of the held directory that a new file named `name` would reuse: `name` when it
// exists, else the first entry in name order that matches it without regard to case, else
// `name` as written.
std::string ExistingNameIn(const OpenDirectory& dir, std::string_view name);

// True when an entry called `name` can exist in the held directory: its name is no longer
// than the file system allows there.
bool NameFitsIn(const OpenDirectory& dir, std::string_view name);

// Opens the entry `name` of the held directory for writing into `writer`: from its start
// over what it holds (created when missing) with kOverwrite, at its end with kAppend (it
// must exist), only when missing with kCreateNew. A symbolic link at the name is never
// followed: kOverwrite and kCreate put a new file in the link's place, the others fail.
// Reports of errors give `report_name`. False, with the errno in `error`, when it cannot
// be opened.
bool OpenWriterIn(const OpenDirectory& dir, std::string_view name, FileWriter::Mode mode,
                  std::string report_name, FileWriter& writer, int& error);

// Closes a file opened with kOverwrite by OpenWriterIn, cut to what was written; run-time
// error when that fails.
void CloseOverwritten(FileWriter& writer, const std::string& report_name);

// The text by which the DOS path calls find the entry `name` of the held directory while
// it is the current directory: the name itself when the mapping leaves it that one name,
// else its Linux path (which the mapping takes as it stands). Reports then show the short
// name wherever it is safe.
std::string PathOfEntry(const OpenDirectory& dir, std::string_view name);

// The Linux path of the entry `name` of the held directory, for the calls that take a path:
// it begins with "/", so that the DOS path calls take it as it stands.
std::string EntryPath(const OpenDirectory& dir, std::string_view name);

}  // namespace platform
