#ifndef VORNEK_POSIX_SIGNAL_WATCH_H_
#define VORNEK_POSIX_SIGNAL_WATCH_H_

#include <poll.h>

#include <csignal>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "posix/raw_terminal.h"

namespace vornek {

// The signals that must never leave the terminal raw (posix/raw_terminal.h),
// and every other handler of the process's. A handler only records its
// signal (a flag, and a byte into a pipe that wakes up a wait); the program
// acts on it in its own code, where it waits anyway, so giving the terminal
// back, stopping and resuming happen there, once. Only the faults of the
// program itself (SIGSEGV and the like) restore the terminal in their
// handler, as nothing can run after them. Process-wide, as signals and the
// terminal are: one of each at a time.

/// The news the signals leave for the caller once the program acted on
/// them.
struct SignalNews {
  /// The program was continued after someone else had the terminal: what
  /// it showed of an answer being edited may be gone.
  bool continued = false;
};

/// Ignores SIGPIPE and SIGXFSZ for the whole run, so that a write to a pipe
/// whose reader went away, or beyond the limit of a file's size, fails
/// where the program sees it; remembers whether the parent had SIGPIPE
/// ignored already.
void ignoreWriteSignals();
/// True when the parent had SIGPIPE ignored: it wants to see a lost reader
/// as a failed write, not as the signal.
bool parentIgnoredBrokenPipes();
/// Ends the program by SIGPIPE, the terminal given back first.
[[noreturn]] void endByBrokenPipe();

/// Catches, from its making to its end, the signals the program acts on
/// while it holds the terminal; those the parent had ignored stay ignored.
/// Its end gives every caught signal its earlier action again and then
/// acts on those that came meanwhile. Acting on a stop or an ending signal
/// gives `terminal` back first and takes raw mode again on continuing.
class SignalWatch {
 public:
  explicit SignalWatch(RawTerminal& terminal);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  /// True when every signal that ends or stops the program is caught; when
  /// not, nothing would give the terminal back, so raw mode is not taken.
  bool catching() const { return catching_; }
  /// Acts on the signals that came: an ending signal ends the process and a
  /// stop stops it, in both cases with the terminal given back first; raw
  /// mode is there again on return when it is held. A SIGINT is kept for
  /// takeBreak.
  SignalNews act();
  /// Polls `fds` for at most `waitMs` milliseconds (negative: no limit) and
  /// for signals, and acts on the signals that came. Their revents are as
  /// poll(2) left them (none when only a signal came).
  SignalNews poll(std::span<pollfd> fds, int waitMs);
  /// True, once, after a SIGINT came.
  bool takeBreak();
  /// Stops the program as the suspend key does at a terminal with its own
  /// settings: SIGTSTP to the program's process group, acted on as one
  /// sent from outside.
  SignalNews suspend();

 private:
  SignalNews actOnce();
  void install();
  void restore();

  RawTerminal& terminal_;
  int wakeUp_ = -1;  ///< the read end of the handlers' pipe; -1: none
  bool catching_ = true;
  bool breakPending_ = false;
  std::vector<bool> caught_;  ///< by signal number
  std::vector<struct sigaction> previous_;
  std::unique_ptr<char[]> faultStack_;  ///< where a fault's handler runs
  stack_t previousStack_{};
  bool stackSet_ = false;
};

/// Work to do before the program ends by a signal, such as stopping a
/// helper program, once the terminal is given back: while it lives, it is
/// run then (the latest made first), and once at most. A watch runs `work`
/// where the program acts on the signal. Where no watch catches a signal
/// (a run from a pipe, say), `inHandler`, when given, is the same work done
/// async-signal-safely: while it lives, each signal that ends the program
/// by its default action, SIGINT among them, is caught, and its handler
/// runs the latest `inHandler` and then ends the program by the signal all
/// the same. A signal the parent had ignored stays ignored.
class BeforeSignalEnd {
 public:
  explicit BeforeSignalEnd(std::function<void()> work,
                           void (*inHandler)() = nullptr);
  ~BeforeSignalEnd();
  BeforeSignalEnd(const BeforeSignalEnd&) = delete;
  BeforeSignalEnd& operator=(const BeforeSignalEnd&) = delete;

  /// Runs the work of every one that lives, latest first.
  static void runAll();

 private:
  std::function<void()> work_;
  void (*inHandler_)();
  void (*earlierInHandler_)() = nullptr;
  BeforeSignalEnd* earlier_;
};

/// Acts on the signals through the watch installed now (nothing without).
SignalNews actOnSignals();
/// Polls through the watch installed now; a plain poll without one.
SignalNews pollWatchingSignals(std::span<pollfd> fds, int waitMs);
/// True, once, after a SIGINT came (Ctrl+C on a terminal that sends it as
/// a signal, or a SIGINT sent to the program) while a watch was installed.
bool takeBreak();

}  // namespace vornek

#endif  // VORNEK_POSIX_SIGNAL_WATCH_H_
