/*
 * Appends each piece sent to one string, which finish hands to the host whole, or skips when
 * empty.
 */
#include "web/print_system_printer.h"

#include "web/host.h"

namespace vornek {

PrinterFault PrintViewPrinter::send(std::string_view bytes) {
  copy_ += bytes;
  return PrinterFault::kNone;
}

PrinterFault PrintViewPrinter::finish() {
  if (copy_.empty()) return PrinterFault::kNone;
  return hostPrint(copy_) ? PrinterFault::kNone : PrinterFault::kUnavailable;
}

}  // namespace vornek
