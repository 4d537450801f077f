#ifndef VORNEK_WINDOWS_BREAK_WATCH_H_
#define VORNEK_WINDOWS_BREAK_WATCH_H_

#include <windows.h>

#include <cstddef>
#include <span>

namespace vornek {

/// What a wait through a BreakWatch came to.
struct WaitOutcome {
  enum class Kind {
    kReady,     ///< handles[index] is signalled
    kTimedOut,  ///< none in time (it may also come back early so)
    kBreak,     ///< the user broke the run off: the device gives up at once
  } kind = Kind::kTimedOut;
  std::size_t index = 0;  ///< for kReady
};

/// The wait of a device that also watches the user. A printer waits through
/// it instead of calling WaitForMultipleObjects itself, so that Ctrl+C
/// breaks the run off while the printer is slow.
struct BreakWatch {
  virtual ~BreakWatch() = default;
  /// Waits for at most `waitMs` milliseconds (negative: no limit) until one
  /// of `handles` (at most 60) is signalled. It may come back early with
  /// kTimedOut, so the device checks its own deadline.
  [[nodiscard]] virtual WaitOutcome waitOrBreak(std::span<const HANDLE> handles,
                                                int waitMs) = 0;
};

/// A watch that only waits, for a device that nobody watches over.
BreakWatch& unwatched();

/// What waitForAny gives when no handle was signalled in time.
inline constexpr int kWaitTimedOut = -1;
/// What waitForAny gives when the wait itself failed.
inline constexpr int kWaitFailed = -2;

/// Waits on `handles` and also on `more` (one more handle, or nullptr), for
/// at most `waitMs` (negative: no limit): the index of the one signalled
/// (`handles.size()` for `more`), kWaitTimedOut or kWaitFailed.
int waitForAny(std::span<const HANDLE> handles, HANDLE more, int waitMs);

}  // namespace vornek

#endif  // VORNEK_WINDOWS_BREAK_WATCH_H_
