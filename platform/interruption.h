// Interruption of a command-line run by the system's signals: SIGINT (Ctrl-C), SIGTERM and
// SIGHUP (logout) only set a flag, which the run asks once per line, so the run ends at a
// line boundary, removes its temporary files and leaves the previous outputs as they were.
#pragma once

namespace koravin {

// Catches SIGINT, SIGTERM and SIGHUP (SIGINT and SIGTERM on Windows) from now on. A signal
// that the process was started with ignored (a job in the background) stays ignored. The
// handlers interrupt a waiting system call (no SA_RESTART), so a run that waits for a lock
// hears them at once.
void CatchInterruptions();

// The number of the first signal caught, 0 while none was.
int InterruptingSignal();

}  // namespace koravin
