// The process as a whole, before a run.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "posix/signal_watch.h"

namespace vornek {

void prepareProcess() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor, so this one.
      const int opened = open("/dev/null", O_RDWR);
      // Should dup2 fail, the descriptor stays closed, as it came; the
      // null device's own goes either way.
      if (opened >= 0 && opened != fd) {
        (void)dup2(opened, fd);
        (void)close(opened);
      }
    }
  }
  ignoreWriteSignals();
}

}  // namespace vornek
