/*
 * Waits on a list of handles in one call and maps the system's result back to an index in the
 * caller's order, which also fits the Waitable span that handlesOf copied.
 */
#include "windows/break_watch.h"

#include <vector>

namespace vornek {

std::vector<HANDLE> handlesOf(std::span<const Waitable> what) {
  std::vector<HANDLE> handles;
  handles.reserve(what.size());
  for (const Waitable& w : what) handles.push_back(w.handle);
  return handles;
}

int waitForAny(std::span<const HANDLE> handles, HANDLE more, int waitMs) {
  std::vector<HANDLE> all(handles.begin(), handles.end());
  if (more != nullptr) all.push_back(more);
  // An empty list fails at once, even with a time limit, instead of sleeping.
  if (all.empty() || all.size() > MAXIMUM_WAIT_OBJECTS) {
    return kWaitFailed;
  }
  const DWORD wait = waitMs < 0 ? INFINITE : static_cast<DWORD>(waitMs);
  const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(all.size()),
                                              all.data(), FALSE, wait);
  // With several signalled the lowest index wins, so `more`, added last, yields to the others.
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + all.size()) {
    return static_cast<int>(result - WAIT_OBJECT_0);
  }
  // A handle abandoned by its owner counts as signalled.
  if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + all.size()) {
    return static_cast<int>(result - WAIT_ABANDONED_0);
  }
  return result == WAIT_TIMEOUT ? kWaitTimedOut : kWaitFailed;
}

}  // namespace vornek
