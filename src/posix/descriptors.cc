/*
 * Wraps fcntl and pipe so that a failed step comes back as false, with a half-prepared pipe closed
 * and its ends set to -1.
 */
#include "posix/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace vornek {

bool addStatusFlag(int fd, int flag) {
  // F_SETFL replaces the settable flags as a whole, so the present ones are read first.
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | flag) == 0;
}

bool openPipe(std::array<int, 2>& ends, bool nonBlocking) {
  if (pipe(ends.data()) != 0) {
    ends = {-1, -1};
    return false;
  }
  for (const int fd : ends) {
    const bool set = fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 &&
                     (!nonBlocking || addStatusFlag(fd, O_NONBLOCK));
    if (!set) {
      // Never used: nothing was lost should a close fail.
      (void)close(ends[0]);
      (void)close(ends[1]);
      ends = {-1, -1};
      return false;
    }
  }
  return true;
}

}  // namespace vornek
