// DOS files on Linux: text read as the programs expect it (CR LF or LF line ends,
// Ctrl-Z ends the file, lines cut to a width), text written with CR LF, bytes read and
// written through large buffers, and whole-file replacement that a crash cannot tear.
#pragma once

#include "platform/byte_reader.h"
#include "platform/file_names.h"
#include "platform/file_writer.h"
#include "platform/open_directory.h"
#include "platform/replacement_file.h"
#include "platform/text_reader.h"
