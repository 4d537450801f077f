#ifndef VORNEK_POSIX_DESCRIPTORS_H_
#define VORNEK_POSIX_DESCRIPTORS_H_

#include <poll.h>

#include <array>
#include <span>
#include <vector>

#include "platform/platform.h"

namespace vornek {

/// Adds `flag` (such as O_NONBLOCK) to the status flags of `fd`.
bool addStatusFlag(int fd, int flag);

/// Opens a pipe whose ends are closed in programs the process starts and,
/// when `nonBlocking`, never block. False, with nothing left open, when the
/// system refuses. pipe(2) and fcntl(2), as every POSIX system has them:
/// the program is one thread and starts no program between the two calls,
/// so no end leaks into one.
bool openPipe(std::array<int, 2>& ends, bool nonBlocking);

/// Waits as poll(2) does: for at most `waitMs` milliseconds (negative: no
/// limit) until one of `fds` is ready for its events, entries with a
/// negative descriptor left out; sets their revents and gives the number
/// ready, or -1 with errno set. A wait that takes in a terminal goes
/// through select(2), as macOS's poll does not wait on terminals, and Linux
/// takes the same way; there a hang-up or an error shows as ready for what
/// was asked, and the next read or write tells which. Every other wait,
/// and one on a descriptor beyond select's reach (FD_SETSIZE), is poll's.
int waitForDescriptors(std::span<pollfd> fds, int waitMs);

/// Returns the entries of a poll for `what`, in its order.
std::vector<pollfd> pollEntries(std::span<const Waitable> what);

/// Returns the outcome of a poll of `entries`: kReady with the first entry
/// that is ready, or kTimedOut when none is.
WaitOutcome outcomeOf(std::span<const pollfd> entries);

}  // namespace vornek

#endif  // VORNEK_POSIX_DESCRIPTORS_H_
