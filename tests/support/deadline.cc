/*
 * Bounds waits by the steady clock, so that setting the system's time neither shortens nor
 * stretches them.
 */
#include "support/deadline.h"

#include <thread>

namespace vornek::testing {

Deadline::Deadline(double seconds)
    : end_(std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(seconds))) {}

bool Deadline::passed() const {
  return std::chrono::steady_clock::now() > end_;
}

double Deadline::secondsLeft() const {
  const double left =
      std::chrono::duration<double>(end_ - std::chrono::steady_clock::now())
          .count();
  return left > 0 ? left : 0;
}

bool waitUntil(const std::function<bool()>& done, double seconds,
               const std::function<void()>& between) {
  const Deadline deadline(seconds);
  // The condition is looked at before the time: one that already holds succeeds even with
  // `seconds` at 0, and one that comes true during the last `between` still counts. A slow
  // `between` can overrun the limit.
  while (!done()) {
    if (deadline.passed()) return false;
    between();
  }
  return true;
}

bool waitUntil(const std::function<bool()>& done, double seconds,
               std::chrono::milliseconds pause) {
  return waitUntil(done, seconds,
                   [pause] { std::this_thread::sleep_for(pause); });
}

}  // namespace vornek::testing
