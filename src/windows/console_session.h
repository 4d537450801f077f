#ifndef VORNEK_WINDOWS_CONSOLE_SESSION_H_
#define VORNEK_WINDOWS_CONSOLE_SESSION_H_

#include <windows.h>

namespace vornek {

/// The console as the program found it: its input and output modes (the
/// program leaves its code pages alone), given back when the session ends
/// and also on the ends that the program's own code never sees:
/// Ctrl+Break, the console window closed, a logoff or shutdown, a crash.
/// Ctrl+C while the session holds the break is recorded for the program to
/// act on (a break event wakes its waits); otherwise it ends the process as
/// by default, the console given back first. One per process.
class ConsoleSession {
 public:
  /// Saves the console's state and starts watching the ends.
  ConsoleSession();
  /// Gives the console its state back and stops watching.
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;  ///< owns process state
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  /// Standard input, when it is a console (else nullptr).
  HANDLE consoleInput() const;
  /// Standard output, when it is a console (else nullptr).
  HANDLE consoleOutput() const;
  /// The input mode found at the start.
  DWORD inputModeFound() const;

  /// Ctrl+C breaks the run off (true) or ends the process (false).
  void holdBreak(bool hold);
  /// While set, a Ctrl+C that breaks the run off also ends the line that
  /// the console is reading (it puts an Enter into its input), so that a
  /// read of the console's own line editing comes back.
  void endLineOnBreak(bool end);
  /// Signalled while a Ctrl+C is waiting to be taken.
  HANDLE breakEvent() const;
  /// True, once, after a Ctrl+C came as a console event.
  bool takeBreak();

  /// Gives the console its state back; safe from any thread, at any time.
  static void restore();
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_CONSOLE_SESSION_H_
