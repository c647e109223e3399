// What a run must undo when a signal ends it (SIGINT, SIGTERM, SIGHUP, SIGQUIT): the
// temporaries it is writing are removed, as a run that fails on its own removes them, so
// that an interrupted run leaves the station's files as they were and nothing beside them.
// What a program changed outside itself (the terminal's mode) is put back as well, also
// at exit and when it crashes.
#pragma once

#include <filesystem>

namespace platform {

// The temporary at `host_path` is removed if a signal ends the program before it is
// forgotten. Holds a few dozen at a time; a path that does not fit is left for the next
// run's clean-up, as after SIGKILL.
void RegisterTemporary(const std::filesystem::path& host_path);

// The temporary has been renamed into place or removed: a signal leaves it alone.
void ForgetTemporary(const std::filesystem::path& host_path);

// Installs a handler for the ending signals that calls `undo` (which must be
// async-signal-safe), then hands the signal on to the handler that was there before, so
// that several layers can each put back what they changed. A signal that the program was
// started to ignore stays ignored. Returns false when all places are taken.
bool OnEndingSignal(void (*undo)());

// Registers `restore` (async-signal-safe, and harmless when there is nothing to put back)
// for every way the program can end: at exit, on the ending signals (as OnEndingSignal),
// and on the crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), which then go on
// to the handler that was there before (a sanitizer's still reports the crash), else to
// their default action. A crash signal that the program was started to ignore stays
// ignored. Returns false when all places are taken.
bool RestoreOnExitAndSignals(void (*restore)());

}  // namespace platform
