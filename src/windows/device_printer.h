#ifndef VORNEK_WINDOWS_DEVICE_PRINTER_H_
#define VORNEK_WINDOWS_DEVICE_PRINTER_H_

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "platform/printer_wait.h"
#include "windows/break_watch.h"

namespace vornek {

/// Returns the fault that a failed write's error code (GetLastError) means.
PrinterFault faultOfWriteError(DWORD error);

/// One write of a device: writes a part of `bytes`, at least one byte when
/// the device works, and says how many in `written`.
using DeviceWrite =
    std::function<PrinterFault(std::string_view bytes, DWORD& written)>;

/// Writes the whole of `bytes` through `write`, part after part; a device
/// that takes none of them at all is an I/O error.
PrinterFault writeWhole(std::string_view bytes, const DeviceWrite& write);

/// The printer on a device or a file, such as LPT1: opened when the first
/// character is sent (never created), written at its end, kept open until
/// the run ends.
class DevicePrinter final : public PrinterPort {
 public:
  /// A printer on the device or file at `path` (UTF-8); nothing is opened
  /// yet. Its waits go through `watch`, each as long as `patience` allows.
  explicit DevicePrinter(std::string path, BreakWatch& watch = unwatched(),
                         PrinterPatience patience = kPrinterPatience);
  DevicePrinter(const DevicePrinter&) = delete;  ///< owns it
  DevicePrinter& operator=(const DevicePrinter&) = delete;
  /// Closes the device when it was opened.
  ~DevicePrinter() override;

  /// PrinterPort: opens the device on the first call, then writes.
  PrinterFault send(std::string_view bytes) override;
  /// PrinterPort: nothing to do; each character went out as it was sent.
  PrinterFault finish() override { return PrinterFault::kNone; }

 private:
  PrinterFault open();
  PrinterFault write(std::string_view bytes, DWORD& written);

  std::string path_;
  BreakWatch& watch_;
  PrinterPatience patience_;
  PrinterWaitTime waited_;
  HANDLE device_ = INVALID_HANDLE_VALUE;
  Event written_;
  OVERLAPPED pending_{};  // the write under way, for as long as it is
  bool broken_ = false;   // a write that never ended: nothing more goes
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_DEVICE_PRINTER_H_
