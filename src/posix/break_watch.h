#ifndef VORNEK_POSIX_BREAK_WATCH_H_
#define VORNEK_POSIX_BREAK_WATCH_H_

#include <poll.h>

#include <span>

namespace vornek {

/// The wait of a device that also watches the user. A printer waits through
/// it instead of waiting itself, so that Ctrl+C breaks the run off
/// while the printer is slow, and a stop or an ending signal is dealt with
/// meanwhile.
struct BreakWatch {
  virtual ~BreakWatch() = default;
  /// Polls the device's own `fds` for at most `waitMs` milliseconds
  /// (negative: no limit) and sets their revents as poll(2) does; it may
  /// come back early with none set, so the device checks its own deadline.
  /// True when the user broke the run off: the device gives up at once.
  [[nodiscard]] virtual bool waitOrBreak(std::span<pollfd> fds, int waitMs) = 0;
};

/// A watch that only polls, for a device that nobody watches over.
BreakWatch& unwatched();

}  // namespace vornek

#endif  // VORNEK_POSIX_BREAK_WATCH_H_
