/*
 * Waits on kernel handles and turns the system's result into an index or a negative code. The
 * shared plain watch adds no handle of its own: it unpacks the waitables, waits, and reports the
 * index as ready, so the index also fits the caller's span.
 */
#include "windows/break_watch.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vornek {

std::vector<HANDLE> handlesOf(std::span<const Waitable> what) {
  std::vector<HANDLE> handles;
  handles.reserve(what.size());
  for (const Waitable& w : what) handles.push_back(w.handle);
  return handles;
}

int waitForAny(std::span<const HANDLE> handles, HANDLE more, int waitMs) {
  std::array<HANDLE, MAXIMUM_WAIT_OBJECTS> all{};
  const std::size_t count = handles.size() + (more != nullptr ? 1 : 0);
  // Checked before the copy, which would otherwise run past the array; `more` takes up one of its
  // places.
  if (count == 0 || count > all.size()) return kWaitFailed;
  std::copy(handles.begin(), handles.end(), all.begin());
  if (more != nullptr) all[handles.size()] = more;
  const DWORD wait = waitMs < 0 ? INFINITE : static_cast<DWORD>(waitMs);
  const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(count),
                                              all.data(), FALSE, wait);
  // When several are signalled at once the lowest index comes back, so `more`, placed last, yields
  // to the others.
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + count) {
    return static_cast<int>(result - WAIT_OBJECT_0);
  }
  // A handle abandoned by its owner counts as signalled.
  if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + count) {
    return static_cast<int>(result - WAIT_ABANDONED_0);
  }
  return result == WAIT_TIMEOUT ? kWaitTimedOut : kWaitFailed;
}

// If creation fails the handle stays null, which ok() reports and the destructor skips.
Event::Event() : handle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Event::~Event() {
  if (handle_ != nullptr) (void)CloseHandle(handle_);  // nothing to lose
}

namespace {

struct PlainWait final : BreakWatch {
  WaitOutcome waitOrBreak(std::span<const Waitable> what, int waitMs) override {
    const int index = waitForAny(handlesOf(what), nullptr, waitMs);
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

}  // namespace vornek
