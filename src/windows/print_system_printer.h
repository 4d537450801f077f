#ifndef VORNEK_WINDOWS_PRINT_SYSTEM_PRINTER_H_
#define VORNEK_WINDOWS_PRINT_SYSTEM_PRINTER_H_

#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "console/devices.h"
#include "platform/printer_wait.h"
#include "windows/break_watch.h"
#include "windows/process.h"
#include "windows/spooler.h"
#include "windows/spooler_document.h"

namespace vornek {

/// The printer reached through the Windows spooler: the copy becomes one
/// document on the user's default printer (SpoolerDocument). The spooler's
/// calls run on a thread of their own, started with the first character,
/// so that every wait for them is bounded by the printer's patience and can
/// be broken off by the user, but for a file name the user is asked for and
/// the spooler's taking of the whole document, which are waited for as long
/// as they take (Ctrl+C still breaks off). A copy given up on has its job
/// deleted by its id at once, and is thrown away when the call out comes
/// back.
class SpoolerPrinter final : public PrinterPort {
 public:
  /// A printer through `spooler`, whose waits go through `watch`, each as
  /// long as `patience` allows. `endStuck` is given the run's exit status
  /// when the printer goes while a call it gave up on is still out.
  explicit SpoolerPrinter(std::unique_ptr<Spooler> spooler,
                          BreakWatch& watch = unwatched(),
                          PrinterPatience patience = kPrinterPatience,
                          std::function<void(int)> endStuck = endProcessAtExit);
  SpoolerPrinter(const SpoolerPrinter&) = delete;  ///< owns a thread
  SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;
  /// Ends the spooler's thread, or leaves it to end by itself when it is
  /// still in a call that was given up on, and calls `endStuck`.
  ~SpoolerPrinter() override;

  /// PrinterPort: begins the document on the first call, then draws.
  PrinterFault send(std::string_view bytes) override;
  /// PrinterPort: ends the document and waits until the spooler took it.
  PrinterFault finish() override;

 private:
  struct Worker;
  using Task = std::function<PrinterFault(SpoolerDocument&)>;
  PrinterFault run(Task task);
  void deleteJob();

  std::shared_ptr<Worker> worker_;  // shared with its thread
  std::thread thread_;
  BreakWatch& watch_;
  PrinterPatience patience_;
  PrinterWaitTime waited_;  // over the whole copy
  std::function<void(int)> endStuck_;
  PrinterFault gaveUp_ = PrinterFault::kNone;
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_PRINT_SYSTEM_PRINTER_H_
