#ifndef VORNEK_WINDOWS_BREAK_WATCH_H_
#define VORNEK_WINDOWS_BREAK_WATCH_H_

#include <windows.h>

#include <cstddef>
#include <span>
#include <vector>

#include "platform/platform.h"

namespace vornek {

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

}  // namespace vornek

#endif  // VORNEK_WINDOWS_BREAK_WATCH_H_
