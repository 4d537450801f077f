#ifndef VORNEK_POSIX_BREAK_WATCH_H_
#define VORNEK_POSIX_BREAK_WATCH_H_

#include <poll.h>

#include <span>
#include <vector>

#include "platform/platform.h"

namespace vornek {

// The waits of the platform: on descriptors, the contract's unwatched()
// (in break_watch.cc), and the keyboard's, which also watches the user
// (posix/terminal.h).

/// Waits as poll(2) does: for at most `waitMs` milliseconds (negative: no
/// limit) until one of `fds` is ready for its events, entries with a
/// negative descriptor left out; sets their revents and gives the number
/// ready, or -1 with errno set. A wait that takes in a terminal goes
/// through select(2), as macOS's poll does not wait on terminals, and Linux
/// takes the same way; there a hang-up or an error shows as ready for what
/// was asked, and the next read or write tells which. Every other wait,
/// and one on a descriptor beyond select's reach (FD_SETSIZE), is poll's.
int waitForDescriptors(std::span<pollfd> fds, int waitMs);

/// Sets `entries` (as many as `what`) to those of a poll for `what`, in its
/// order; async-signal-safe.
void fillPollEntries(std::span<const Waitable> what, std::span<pollfd> entries);
/// Returns the entries of a poll for `what`, in its order.
std::vector<pollfd> pollEntries(std::span<const Waitable> what);

/// Returns the outcome of a poll of `entries`: kReady with the first entry
/// that is ready, or kTimedOut when none is.
WaitOutcome outcomeOf(std::span<const pollfd> entries);

}  // namespace vornek

#endif  // VORNEK_POSIX_BREAK_WATCH_H_
