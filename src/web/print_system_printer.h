#ifndef VORNEK_WEB_PRINT_SYSTEM_PRINTER_H_
#define VORNEK_WEB_PRINT_SYSTEM_PRINTER_H_

#include <string>
#include <string_view>

#include "console/devices.h"

namespace vornek {

/// The printer of a page: the copy is kept until the run completes it, then
/// becomes the page's print view, and the browser's print dialog opens for
/// it. The browser tells nothing of what became of the dialog, so the copy
/// counts as printed once it opened; a dialog that cannot open is a printer
/// that cannot be reached. A run broken off before prints nothing.
class PrintViewPrinter final : public PrinterPort {
 public:
  [[nodiscard]] PrinterFault send(std::string_view bytes) override;
  [[nodiscard]] PrinterFault finish() override;

 private:
  std::string copy_;
};

}  // namespace vornek

#endif  // VORNEK_WEB_PRINT_SYSTEM_PRINTER_H_
