#ifndef VORNEK_CONSOLE_PRINTER_FAULT_H_
#define VORNEK_CONSOLE_PRINTER_FAULT_H_

namespace vornek {

/// What went wrong on the printer.
enum class PrinterFault {
  kNone,
  kUnavailable,
  kTimeout,
  kOutOfPaper,
  kFault,
  kIoError,
  kBreak,  ///< not the printer's: Ctrl+C while the printer was waited on
};

}  // namespace vornek

#endif  // VORNEK_CONSOLE_PRINTER_FAULT_H_
