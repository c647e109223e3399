/*
 * Keeps a section's two lists as text files, with no state in memory between calls: whatever one
 * call leaves on disk is what the next one works on. A run starts the section list afresh, then
 * for each message makes sure of the deletion list and either keeps or deletes the message. The
 * section list must have been started before a deletion, which reads it back.
 */
#include "q7ftool/section.h"

#include "platform/dir_search.h"
#include "platform/file_names.h"
#include "platform/file_writer.h"
#include "platform/held_dir.h"
#include "platform/open_directory.h"
#include "platform/replacement_file.h"
#include "platform/text_reader.h"

namespace q7ftool {
namespace {

constexpr std::string_view kSectionListHead[] = {
    "DIRECTORY FOR MAIL FILES PLACED IN THIS SECTION",
    "",
    "",
};

constexpr std::string_view kDeletionListHead[] = {
    "LIST OF MESSAGES DELETED BY Q7FTOOL:",
    "",
};

template <size_t N>
void ReplaceWithLines(const std::string& name, const std::string_view (&lines)[N]) {
  platform::ReplacementFile file(name);
  for (std::string_view line : lines) file.WriteLine(line);
  file.Commit();
}

void RecordDeletion(const SectionFiles& section, std::string_view first_line) {
  platform::FileWriter deletions = platform::FileWriter::AppendOrThrow(section.deletion_name);
  deletions.WriteLine(first_line);
  // The record has to be on disk before DeleteMessage goes on to erase the file.
  deletions.Sync();
  deletions.Close();
}

void DropMentionsFromSectionList(const SectionFiles& section, std::string_view first_line) {
  platform::TextReader old_list = platform::TextReader::OpenOrThrow(section.list_name);
  platform::ReplacementFile new_list(section.list_name);
  std::string line;
  while (!old_list.AtEnd()) {
    old_list.ReadLine(line);
    // A kept message with the same first line loses its entry too, although its file stays.
    if (!Mentions(line, first_line))
      new_list.WriteLine(line);
  }
  old_list.Close();
  new_list.Commit();
}

}  // namespace

SectionFiles FilesOfSection(const platform::OpenDirectory& dir) {
  // The suffixes are added to the whole name, so a section "A.B" gets "A.B.lst".
  std::string name = std::filesystem::path(dir.host_path()).filename().string();
  return {platform::PathOfEntry(dir, platform::ExistingNameIn(dir, name + ".lst")),
          platform::PathOfEntry(dir, platform::ExistingNameIn(dir, name + ".del"))};
}

void StartSectionList(const SectionFiles& section) {
  ReplaceWithLines(section.list_name, kSectionListHead);
}

void EnsureDeletionList(const SectionFiles& section) {
  // Anything at the name, a link that leads nowhere included, is the list already: a
  // new list is never made through a link.
  if (platform::NameExists(section.deletion_name))
    return;
  ReplaceWithLines(section.deletion_name, kDeletionListHead);
}

void KeepMessage(const SectionFiles& section, std::string_view first_line) {
  platform::FileWriter list = platform::FileWriter::AppendOrThrow(section.list_name);
  list.WriteLine(first_line);
  list.Close();
}

void DeleteMessage(const SectionFiles& section, const platform::OpenDirectory& dir,
                   const std::string& message_name, std::string_view first_line) {
  // If this throws, the section list and the message file are still untouched. A run that stops
  // after it leaves the record, and a later deletion adds a second one.
  RecordDeletion(section, first_line);
  DropMentionsFromSectionList(section, first_line);
  platform::EraseFileIn(dir, message_name);
}

bool Mentions(std::string_view list_line, std::string_view first_line) {
  // An empty text is found in every line, so without this case the blank head lines would be
  // dropped too.
  if (first_line.empty())
    return !list_line.empty();
  return list_line.find(first_line) != std::string_view::npos;
}

}  // namespace q7ftool
