#ifndef VORNEK_POSIX_POSIX_SIGNALS_H_
#define VORNEK_POSIX_POSIX_SIGNALS_H_

#include <poll.h>

#include <span>

namespace vornek {

// The terminal on standard input, held in raw mode for a whole dialogue, and
// the signals that must never leave it so. A handler only records its
// signal (a flag, and a byte into a pipe that wakes up a wait); the program
// acts on it in its own code, where it waits anyway, so giving the terminal
// back, stopping and resuming happen there, once. Only the faults of the
// program itself (SIGSEGV and the like) restore the terminal in their
// handler, as nothing can run after them. Process-wide, as signals are.

/// What the signals left for the caller once the program acted on them.
struct SignalNews {
  /// The program was continued after someone else had the terminal: what
  /// it showed of an answer being edited may be gone.
  bool continued = false;
};

/// Ignores SIGPIPE for the whole run, so that a write to a pipe whose
/// reader went away fails where the program sees it; remembers whether the
/// parent had it ignored already.
void ignoreBrokenPipes();
/// True when the parent had SIGPIPE ignored: it wants to see a lost reader
/// as a failed write, not as the signal.
bool parentIgnoredBrokenPipes();
/// Ends the program by SIGPIPE, the terminal given back first.
[[noreturn]] void endByBrokenPipe();
/// Starts catching the signals that the program acts on; those the parent
/// had ignored stay ignored.
void catchSignals();
/// Gives the terminal its own settings back, gives every caught signal its
/// earlier action again and then acts on those that came meanwhile.
void releaseSignals();
/// Puts the terminal on standard input in raw mode (true) or gives it its
/// own settings back (false); a stop does not change what was asked. True
/// when the terminal is now as asked.
bool holdRawMode(bool raw);
/// While raw mode is held, lets the terminal turn Ctrl+C into SIGINT (and
/// its other signal keys into theirs) instead of passing it on as a key,
/// for the rest of the hold; true when it does.
bool letTerminalSendSignals();
/// Acts on the signals that came: an ending signal ends the process and a
/// stop stops it, in both cases with the terminal given back first; raw
/// mode is there again on return when it was held. A SIGINT is kept for
/// takeBreak.
SignalNews actOnSignals();
/// Polls `fds` for at most `waitMs` milliseconds (negative: no limit) and
/// for signals, and acts on the signals that came. Their revents are as
/// poll(2) left them (none when only a signal came).
SignalNews pollWatchingSignals(std::span<pollfd> fds, int waitMs);
/// True, once, after a SIGINT came (Ctrl+C on a terminal that sends it as
/// a signal, or a SIGINT sent to the program).
bool takeBreak();

}  // namespace vornek

#endif  // VORNEK_POSIX_POSIX_SIGNALS_H_
