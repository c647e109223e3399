// What the history programs say when they are started without the name of the report
// they are to write.
#pragma once

namespace common {

// The exit code of a run started without the output file.
inline constexpr int kMissingOutputExit = 3;

// Tells on standard error that the output file must be given, with an example.
void PrintMissingOutputFile();

// The same, returning the exit code for the run to end with.
int ReportMissingOutputFile();

}  // namespace common
