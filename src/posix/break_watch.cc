#include "posix/break_watch.h"

#include <cerrno>

#include "posix/descriptors.h"

namespace vornek {

namespace {

struct PlainPoll final : BreakWatch {
  bool waitOrBreak(std::span<pollfd> fds, int waitMs) override {
    if (waitForDescriptors(fds, waitMs) < 0) {
      // Interrupted or failed: nothing is known; the device tries again.
      const bool interrupted = errno == EINTR;
      for (pollfd& p : fds) p.revents = interrupted ? short{0} : p.events;
    }
    return false;
  }
};

}  // namespace

BreakWatch& unwatched() {
  static PlainPoll watch;
  return watch;
}

}  // namespace vornek
