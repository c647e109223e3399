// The list files of one section, in the section's own directory: the section list of the
// messages kept there, rebuilt on every run, and the deletion list, which only grows.
#pragma once

#include <string>
#include <string_view>

#include "platform/open_directory.h"

namespace q7ftool {

// The names of the two lists, as the file calls take them while the section is current.
struct SectionFiles {
  std::string list_name;      // the section's name followed by ".lst"
  std::string deletion_name;  // the section's name followed by ".del"
};

// The list files of the section held in `dir` (the current directory), named after the
// section's directory as it stands on the disk, in that directory. An existing list whose name
// differs only in case
// ("NEWS.LST") is the section's list.
SectionFiles FilesOfSection(const platform::OpenDirectory& dir);

// Replaces the section list with its three head lines.
void StartSectionList(const SectionFiles& section);

// Creates the deletion list with its head lines when it does not exist yet. An existing
// list is never touched here, also when it cannot be read.
void EnsureDeletionList(const SectionFiles& section);

// Adds a kept message's first line to the section list.
void KeepMessage(const SectionFiles& section, std::string_view first_line);

// Erases a message file. Its first line reaches the deletion list on disk before anything
// else changes, and the section list loses every line that mentions it in one
// replacement, so that a run that dies on the way at worst deletes the file again later.
void DeleteMessage(const SectionFiles& section, const platform::OpenDirectory& dir,
                   const std::string& message_name, std::string_view first_line);

// True when the first line occurs as a piece of a section-list line. An empty first line
// occurs in every line that is not empty.
bool Mentions(std::string_view list_line, std::string_view first_line);

}  // namespace q7ftool
