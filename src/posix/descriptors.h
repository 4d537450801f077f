#ifndef VORNEK_POSIX_DESCRIPTORS_H_
#define VORNEK_POSIX_DESCRIPTORS_H_

#include <array>

namespace vornek {

/// Adds `flag` (such as O_NONBLOCK) to the status flags of `fd`.
bool addStatusFlag(int fd, int flag);

/// Opens a pipe whose ends are closed in programs the process starts and,
/// when `nonBlocking`, never block. False, with nothing left open, when the
/// system refuses. pipe(2) and fcntl(2), as every POSIX system has them:
/// the program is one thread and starts no program between the two calls,
/// so no end leaks into one.
bool openPipe(std::array<int, 2>& ends, bool nonBlocking);

}  // namespace vornek

#endif  // VORNEK_POSIX_DESCRIPTORS_H_
