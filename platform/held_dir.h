// Calls on the entries of a directory held open (OpenDirectory), each entry named exactly
// as a search of that directory gave it. A name is never mapped as a DOS path again, so a
// Linux name that holds a "\" stays the one entry it is, and a directory that is renamed
// or replaced once it is held cannot send a call somewhere else.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_writer.h"
#include "platform/open_directory.h"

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

// The size of the entry `name` of the held directory when it is a plain file; none for
// anything else, a symbolic link included, and when there is no such entry.
std::optional<std::uint64_t> PlainFileSizeIn(const OpenDirectory& dir, std::string_view name);

// The whole content of the plain file `name` of the held directory, never read through a
// link; false when it is no plain file or cannot be opened. Run-time error 100 on a read
// error.
bool ReadPlainFileIn(const OpenDirectory& dir, std::string_view name, std::string& bytes);

// What PutFileIn does with an entry that already stands at the name.
enum class AtTheName { kReplace, kKeep };

// Puts `bytes` in the held directory as the file `name`, whole or not at all, so that a run
// killed at any point leaves the old entry or the new file, never a torn one: a new name is
// linked to a file made without a name once it is complete; a file that replaces another
// (or one on a file system that cannot make a file without a name) goes to a temporary
// beside it, ".NAME.PID.tmp", which is then renamed to the name. kReplace
// replaces what stands there (a link itself, never what it leads to); a plain file that
// the user may not write is refused with run-time error 5, as DOS refuses to rewrite a
// read-only file. kKeep never replaces anything: false when the name is taken. Every other
// failure ends the program with the run-time error report, named `report_name`; the
// temporary is then removed. The data are not forced to the disk: callers put files this
// way that a later run can make again.
bool PutFileIn(const OpenDirectory& dir, std::string_view name, std::string_view bytes,
               AtTheName at_the_name, const std::string& report_name);

// Removes the temporaries ".NAME.PID.tmp" among `names` (entries of the held directory)
// whose run no longer lives, as a killed run leaves them.
void RemoveDeadTemporariesIn(const OpenDirectory& dir, const std::vector<std::string>& names);

// The text by which the DOS path calls find the entry `name` of the held directory while
// it is the current directory: the name itself when the mapping leaves it that one name,
// else its Linux path (which the mapping takes as it stands). Reports then show the short
// name wherever it is safe.
std::string PathOfEntry(const OpenDirectory& dir, std::string_view name);

// The Linux path of the entry `name` of the held directory, for the calls that take a path:
// it begins with "/", so that the DOS path calls take it as it stands.
std::string EntryPath(const OpenDirectory& dir, std::string_view name);

}  // namespace platform
