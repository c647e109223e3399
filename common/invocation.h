// What the history programs say when they are started without the name of the report
// they are to write.
#pragma once

namespace common {

// Tells on standard error that the output file must be given, with an example, and
// returns the exit code for the run to end with.
int ReportMissingOutputFile();

}  // namespace common
