#ifndef VORNEK_WINDOWS_PROCESS_H_
#define VORNEK_WINDOWS_PROCESS_H_

namespace vornek {

// The process as a whole: its preparation before a run (prepareProcess,
// platform/platform.h) and, where a call out may never come back, its end.

/// Ends the process at once with `exitStatus`, last thing when it ends
/// (atexit), without waiting for the loader. A spooler call given up on may
/// hold the loader's lock (wine reads its print queues while the spooler's
/// library is loaded), and the usual end of a process waits for that lock,
/// for ever if the call never comes back.
void endProcessAtExit(int exitStatus);

}  // namespace vornek

#endif  // VORNEK_WINDOWS_PROCESS_H_
