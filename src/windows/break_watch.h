#ifndef VORNEK_WINDOWS_BREAK_WATCH_H_
#define VORNEK_WINDOWS_BREAK_WATCH_H_

#include <windows.h>

#include <cstddef>
#include <span>
#include <vector>

#include "platform/platform.h"

namespace vornek {

// The waits of the platform: on handles, the contract's unwatched() (in
// break_watch.cc), and the keyboard's, which also watches the user
// (windows/terminal.h).

/// Returns the handles of `what`, in its order.
std::vector<HANDLE> handlesOf(std::span<const Waitable> what);

/// The index waitForAny returns when no handle was signalled in time.
inline constexpr int kWaitTimedOut = -1;
/// The index waitForAny returns when the wait itself failed.
inline constexpr int kWaitFailed = -2;

/// Waits on `handles` and also on `more` (one more handle, or nullptr), for
/// at most `waitMs` (negative: no limit): the index of the one signalled
/// (`handles.size()` for `more`), kWaitTimedOut or kWaitFailed.
int waitForAny(std::span<const HANDLE> handles, HANDLE more, int waitMs);

/// An event of the kernel, closed with its owner.
class Event {
 public:
  /// An auto-reset event, not signalled; check ok().
  Event();
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  bool ok() const { return handle_ != nullptr; }
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_BREAK_WATCH_H_
