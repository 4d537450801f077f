#ifndef VORNEK_PLATFORM_PRINTER_PATIENCE_H_
#define VORNEK_PLATFORM_PRINTER_PATIENCE_H_

#include <chrono>
#include <optional>
#include <utility>

namespace vornek {

/// How long a printer may keep the run waiting.
struct PrinterPatience {
  /// Without taking a character or answering; then "Device timeout".
  std::chrono::milliseconds quiet = std::chrono::seconds(5);
  /// For the whole copy however it goes on; max() for no such bound.
  std::chrono::milliseconds whole = std::chrono::milliseconds::max();
};

/// The patience of a printer that the run does not wait on for ever.
inline constexpr PrinterPatience kPrinterPatience{};

/// The clock of every printer wait.
using PrinterClock = std::chrono::steady_clock;

/// The patience a printer has used up, on every platform. The quiet time
/// counts only the time spent in waits on the printer, and of each wait no
/// more than it asked for; the whole copy's time counts from the first wait
/// or write, less what the waits took beyond what they asked for. So time
/// in which the program was stopped does not count.
class PrinterWaitTime {
 public:
  explicit PrinterWaitTime(PrinterPatience patience) : patience_(patience) {}

  /// The copy's time starts now, unless it has already.
  void begin();
  /// The printer made progress: its quiet time starts again.
  void renew();
  /// Counts a wait on the printer that asked for `asked` and took `took`.
  void count(PrinterClock::duration asked, PrinterClock::duration took);
  /// Returns the time left before one of the bounds is reached; zero once
  /// one is.
  PrinterClock::duration left() const;
  /// Returns the time left of the whole copy's bound; max() without one.
  PrinterClock::duration wholeLeft() const;
  /// True the first time it is asked once nothing is left: the last look
  /// at a printer that may have answered in the meantime.
  bool lastLook() { return !std::exchange(lookedLast_, true); }

 private:
  PrinterPatience patience_;
  PrinterClock::duration quiet_{};
  std::optional<PrinterClock::time_point> start_;  ///< of the whole copy
  PrinterClock::duration excused_{};  ///< waits' time beyond what they asked
  bool lookedLast_ = false;
};

}  // namespace vornek

#endif  // VORNEK_PLATFORM_PRINTER_PATIENCE_H_
