#include "windows/break_watch.h"

#include <vector>

namespace vornek {

namespace {

struct PlainWait final : BreakWatch {
  WaitOutcome waitOrBreak(std::span<const HANDLE> handles,
                          int waitMs) override {
    const int index = waitForAny(handles, nullptr, waitMs);
    // A failed wait: nothing is known; the device checks its deadline.
    if (index < 0) return {};
    return {WaitOutcome::Kind::kReady, static_cast<std::size_t>(index)};
  }
};

}  // namespace

BreakWatch& unwatched() {
  static PlainWait watch;
  return watch;
}

int waitForAny(std::span<const HANDLE> handles, HANDLE more, int waitMs) {
  std::vector<HANDLE> all(handles.begin(), handles.end());
  if (more != nullptr) all.push_back(more);
  if (all.empty() || all.size() > MAXIMUM_WAIT_OBJECTS) {
    return kWaitFailed;
  }
  const DWORD wait = waitMs < 0 ? INFINITE : static_cast<DWORD>(waitMs);
  const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(all.size()),
                                              all.data(), FALSE, wait);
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
