#ifndef VORNEK_POSIX_PRINT_SYSTEM_PRINTER_H_
#define VORNEK_POSIX_PRINT_SYSTEM_PRINTER_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "platform/platform.h"
#include "posix/printer_write.h"
#include "posix/signal_watch.h"
#include "print_helper/print_protocol.h"

namespace vornek {

/// The patience of the print system: 5 s without a byte of an answer, a
/// minute for the whole copy. The helper keeps the 5 s on each request and
/// the minute on all of its work, and tells the program that it lives; the
/// program waits on it as long as it does, within the minute and the
/// helper's margin, so that the helper can find out what became of its job
/// and cancel it before it answers. Once the program has stopped waiting,
/// it gives the helper the time of settling, within the same bound.
inline constexpr PrinterPatience kPrintSystemPatience{
    std::chrono::seconds(5), wholeBoundOf(std::chrono::seconds(5))};

/// While it lives, an ending signal that would end the program by its
/// default action (a run without the terminal's signal watch, from a pipe
/// say) first stops the helper `helper`, waits for its end as long as
/// `patience` allows while it answers on `answers` (the time of settling,
/// within the whole copy's bound counted from now), and then ends the
/// program by the signal all the same: the signal watch's work in the
/// handler (BeforeSignalEnd), which leaves a signal caught or ignored
/// alone.
class HelperStopOnSignal {
 public:
  HelperStopOnSignal(pid_t helper, int answers, PrinterPatience patience);
  ~HelperStopOnSignal();
  HelperStopOnSignal(const HelperStopOnSignal&) = delete;
  HelperStopOnSignal& operator=(const HelperStopOnSignal&) = delete;

 private:
  std::optional<BeforeSignalEnd> work_;  ///< once the helper is told
};

/// What the print helper said while it ended.
struct HelperWords {
  char last = '\0';         ///< its last answer, but progress
  bool unreleased = false;  ///< it said that it never released its job
};

/// The printer reached through the print system: the copy becomes one job
/// on the user's default destination. The print helper, a program of its
/// own, is started when the first character is sent, creates the job and
/// takes the copy on a pipe; the copy counts as printed when the helper
/// reports the whole job accepted. Every wait is bounded, and so is the
/// whole copy.
class PrintSystemPrinter final : public PrinterPort {
 public:
  /// A printer through the helper at `helperPath`, taken from the folder
  /// of the program's own executable unless it is absolute, whose waits go
  /// through `watch`, as long as `patience` allows. Nothing is started yet.
  explicit PrintSystemPrinter(std::string helperPath,
                              BreakWatch& watch = unwatched(),
                              PrinterPatience patience = kPrintSystemPatience);
  PrintSystemPrinter(const PrintSystemPrinter&) = delete;  ///< owns a child
  PrintSystemPrinter& operator=(const PrintSystemPrinter&) = delete;
  /// Stops the helper when it still runs; a job not completed is cancelled.
  ~PrintSystemPrinter() override;

  /// PrinterPort: starts the helper and waits for its job on the first
  /// call, then passes the bytes on.
  PrinterFault send(std::string_view bytes) override;
  /// PrinterPort: completes the job and waits until it is accepted.
  PrinterFault finish() override;

 private:
  /// Starts the helper; with `askTheQueue`, its short run that asks the
  /// queue about the job with the run's mark.
  PrinterFault start(bool askTheQueue = false);
  PrinterFault deliver(std::string_view record);
  /// Waits for the helper's answer `expected` within `waited`.
  PrinterFault awaitAnswer(char expected, PrinterWaitTime& waited);
  /// The helper ended without its answer: what the queue says of the job.
  PrinterFault helperGone();
  PrinterFault end(PrinterFault outcome);
  /// The program ends before the copy is done: the helper is stopped.
  void abandon();
  /// Stops the helper and waits for its end; its last answer, if any.
  char stopHelper();
  /// Breaks the copy off at once for Ctrl+C; the helper ends meanwhile.
  PrinterFault breakOff();
  /// Tells a helper given up on to stop and reads its answers until it
  /// ends, or with `untilUnreleased` until it says that it never released
  /// its job (true), within its time of settling and `within`.
  bool letHelperEnd(std::optional<PrinterClock::duration> within,
                    bool untilUnreleased = false);

  std::string helperPath_;
  std::string mark_;  ///< of the run's job, made when the helper starts
  BreakWatch& watch_;
  PrinterPatience patience_;
  PrinterWaitTime waited_;  ///< over the whole copy
  pid_t helper_ = -1;
  int copy_ = -1;     // the helper's standard input
  int answers_ = -1;  // the helper's standard output
  int life_ = -1;     // closed only when the helper is done with
  std::optional<BeforeSignalEnd> beforeEnd_;    ///< while the helper runs
  std::optional<HelperStopOnSignal> onSignal_;  ///< while the helper runs
  bool jobCreated_ = false;
  bool askingQueue_ = false;
  HelperWords words_;  ///< what the helper said while it ended
  bool done_ = false;
  PrinterFault fault_ = PrinterFault::kNone;
};

}  // namespace vornek

#endif  // VORNEK_POSIX_PRINT_SYSTEM_PRINTER_H_
