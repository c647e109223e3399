// The state of one run of z3k, shared by the command line, the menu and the operations.
#pragma once

#include <string>
#include <vector>

#include "z3k/names.h"
#include "z3k/pipeline_shape.h"

namespace z3k {

struct RunState {
  // The current directory at start-up, as the system gives it ("C:\WORK", "C:\", or a
  // Linux path when the directory lies under no drive's root).
  std::string start_dir;
  // The directory part of the input path: empty, a drive ("A:"), or ending with a
  // separator. DOS paths are upper-cased; a Linux path keeps the case it was given in.
  std::string input_dir;
  std::string input_name;  // the file name part of the input path, upper-cased
  // The output directory, always ending with a separator; DOS paths upper-cased.
  std::string output_dir;
  std::string output_name;     // the file that the running operation creates
  std::string date_text;       // mm/dd/yy, set by encode and split
  bool replace_given = false;  // the command line answered the overwrite question
  std::string replace_answer = "N";
  bool size_given = false;  // the command line gave the split size
  std::string size_text;    // that size as typed, up to 8 characters
  bool output_path_given = false;
  // Further capture files that a combine takes its pieces from ("A.CAP+B.CAP"), after
  // the input.
  std::vector<PathParts> more_inputs;
  PipelineShape pipeline;  // how encode and decode use threads on large files
};

}  // namespace z3k
