#ifndef VORNEK_CONSOLE_RUN_ENDED_H_
#define VORNEK_CONSOLE_RUN_ENDED_H_

namespace vornek {

/// Exit status of a run that ended normally.
inline constexpr int kExitNormal = 0;
/// Exit status after an error report.
inline constexpr int kExitError = 1;
/// Exit status after Ctrl+C.
inline constexpr int kExitBreak = 130;

/// Thrown when a run is over and its last words are on the screen; carries
/// the exit status to the program's entry point.
struct RunEnded {
  int exitStatus = kExitNormal;
};

}  // namespace vornek

#endif  // VORNEK_CONSOLE_RUN_ENDED_H_
