// Interruption of a command-line run by the system's signals: SIGINT (Ctrl-C), SIGTERM and
// SIGHUP (logout), and SIGPIPE (the reader of standard output has gone, as with `| head`)
// only set a flag, which the run asks once per line, so the run ends at a line boundary,
// removes its temporary files and leaves the previous outputs as they were.
#pragma once

namespace koravin {

// Catches SIGINT, SIGTERM and SIGHUP (SIGINT and SIGTERM on Windows) from now on. A signal
// that the process was started with ignored (a job in the background) stays ignored.
// SIGPIPE (POSIX) is caught whatever it was: the write to the closed pipe fails and the
// run ends as interrupted. The handlers interrupt a waiting system call (no SA_RESTART),
// so a run that waits for a lock or for standard input hears them at once.
void CatchInterruptions();

// The number of the first signal caught, 0 while none was.
int InterruptingSignal();

// True when the first signal caught was SIGPIPE: the run's output lost its reader, and,
// as a program ended by that signal, it has nothing more to say.
bool OutputPipeClosed();

// A write past the file-size limit (`ulimit -f`) fails as on a full disk, so that the run
// reports it and removes its temporary files, instead of ending the process (SIGXFSZ
// ignored; Windows has no such signal).
void TreatFileSizeLimitAsWriteError();

}  // namespace koravin
