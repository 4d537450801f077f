#ifndef VORNEK_WINDOWS_PRINTER_STATUS_H_
#define VORNEK_WINDOWS_PRINTER_STATUS_H_

#include <windows.h>
#include <winspool.h>

#include "console/printer_fault.h"

namespace vornek {

/// What the spooler tells of a printer (PRINTER_INFO_2).
struct PrinterState {
  DWORD status = 0;      ///< PRINTER_STATUS_* bits
  DWORD attributes = 0;  ///< PRINTER_ATTRIBUTE_* bits
};

/// A state bit that keeps the copy from going, and the fault it means.
struct PrinterStateRule {
  DWORD bit;
  PrinterFault fault;
};

/// The status bits that stop a copy, in the order they are looked at: a
/// printer going away, then the paper, then the particular faults, then a
/// printer that is not ready; the bare error bit, which comes with many of
/// the others, last. Every other bit (busy, printing, warming up, toner
/// low, power save, ...) lets the copy go.
inline constexpr PrinterStateRule kPrinterStatusRules[] = {
    {PRINTER_STATUS_PENDING_DELETION, PrinterFault::kUnavailable},
    {PRINTER_STATUS_PAPER_OUT, PrinterFault::kOutOfPaper},
    {PRINTER_STATUS_PAPER_PROBLEM, PrinterFault::kOutOfPaper},
    {PRINTER_STATUS_PAPER_JAM, PrinterFault::kFault},
    {PRINTER_STATUS_DOOR_OPEN, PrinterFault::kFault},
    {PRINTER_STATUS_NO_TONER, PrinterFault::kFault},
    {PRINTER_STATUS_OUTPUT_BIN_FULL, PrinterFault::kFault},
    {PRINTER_STATUS_PAGE_PUNT, PrinterFault::kFault},
    {PRINTER_STATUS_OUT_OF_MEMORY, PrinterFault::kFault},
    {PRINTER_STATUS_USER_INTERVENTION, PrinterFault::kFault},
    {PRINTER_STATUS_PAUSED, PrinterFault::kTimeout},
    {PRINTER_STATUS_OFFLINE, PrinterFault::kTimeout},
    {PRINTER_STATUS_NOT_AVAILABLE, PrinterFault::kTimeout},
    {PRINTER_STATUS_ERROR, PrinterFault::kFault},
};

/// The attribute bits that stop a copy: the user set the printer to work
/// off line.
inline constexpr PrinterStateRule kPrinterAttributeRules[] = {
    {PRINTER_ATTRIBUTE_WORK_OFFLINE, PrinterFault::kTimeout},
};

/// Whether a copy can go to a printer in `state`, and if not, why: the
/// first rule whose bit is set, the status before the attributes.
constexpr PrinterFault faultOfPrinterState(PrinterState state) {
  for (const PrinterStateRule& rule : kPrinterStatusRules) {
    if ((state.status & rule.bit) != 0) return rule.fault;
  }
  for (const PrinterStateRule& rule : kPrinterAttributeRules) {
    if ((state.attributes & rule.bit) != 0) return rule.fault;
  }
  return PrinterFault::kNone;
}

}  // namespace vornek

#endif  // VORNEK_WINDOWS_PRINTER_STATUS_H_
