#ifndef VORNEK_TESTS_SUPPORT_DEADLINE_H_
#define VORNEK_TESTS_SUPPORT_DEADLINE_H_

#include <chrono>
#include <functional>

namespace vornek::testing {

/// The moment a bounded wait of the tests gives up.
class Deadline {
 public:
  explicit Deadline(double seconds);

  bool passed() const;
  /// The seconds until it passes; 0 once it has.
  double secondsLeft() const;

 private:
  std::chrono::steady_clock::time_point end_;
};

/// Waits until `done` holds, running `between` before each look again;
/// false once `seconds` passed without it.
bool waitUntil(const std::function<bool()>& done, double seconds,
               const std::function<void()>& between);

/// Waits until `done` holds, looking again every `pause`; false once
/// `seconds` passed without it.
bool waitUntil(const std::function<bool()>& done, double seconds = 5,
               std::chrono::milliseconds pause = std::chrono::milliseconds(2));

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_SUPPORT_DEADLINE_H_
