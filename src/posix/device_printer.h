#ifndef VORNEK_POSIX_DEVICE_PRINTER_H_
#define VORNEK_POSIX_DEVICE_PRINTER_H_

#include <string>
#include <string_view>

#include "console/devices.h"
#include "platform/platform.h"
#include "posix/printer_write.h"

namespace vornek {

/// Returns the fault that a parallel port's status bits (LPGETSTATUS) tell
/// of after a write failed: paper out, off line, the error line, or none
/// of these (an I/O error).
PrinterFault faultOfPortStatus(int status);

/// The printer on a device file: opened for appending when the first
/// character is sent (never created), kept open until the run ends.
class DevicePrinter final : public PrinterPort {
 public:
  /// A printer on the device at `path`; nothing is opened yet. Its waits
  /// go through `watch`, each as long as `patience` allows.
  explicit DevicePrinter(std::string path, BreakWatch& watch = unwatched(),
                         PrinterPatience patience = kPrinterPatience);
  DevicePrinter(const DevicePrinter&) = delete;  ///< owns the open device
  DevicePrinter& operator=(const DevicePrinter&) = delete;
  /// Closes the device when it was opened.
  ~DevicePrinter() override;

  /// PrinterPort: opens the device on the first call, then writes.
  PrinterFault send(std::string_view bytes) override;
  /// PrinterPort: nothing to do; each character went out as it was sent.
  PrinterFault finish() override { return PrinterFault::kNone; }

 private:
  PrinterFault open();
  PrinterFault faultOfFailedWrite(int error) const;

  std::string path_;
  BreakWatch& watch_;
  PrinterWaitTime waited_;
  int fd_ = -1;
};

}  // namespace vornek

#endif  // VORNEK_POSIX_DEVICE_PRINTER_H_
