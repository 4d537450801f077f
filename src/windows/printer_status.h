#ifndef VORNEK_WINDOWS_PRINTER_STATUS_H_
#define VORNEK_WINDOWS_PRINTER_STATUS_H_

#include <windows.h>
#include <winspool.h>

#include <span>
#include <string_view>

#include "console/printer_fault.h"

namespace vornek {

/// What the spooler tells of a printer (PRINTER_INFO_2).
struct PrinterState {
  DWORD status = 0;      ///< PRINTER_STATUS_* bits
  DWORD attributes = 0;  ///< PRINTER_ATTRIBUTE_* bits
  /// Its port asks the user for a file name when a document begins.
  bool asksForFileName = false;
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

/// The fault of the first of `rules` whose bit is set in `bits`; none when
/// no bit is.
constexpr PrinterFault firstFault(std::span<const PrinterStateRule> rules,
                                  DWORD bits) {
  for (const PrinterStateRule& rule : rules) {
    if ((bits & rule.bit) != 0) return rule.fault;
  }
  return PrinterFault::kNone;
}

/// Whether a copy can go to a printer in `state`, and if not, why: the
/// first rule whose bit is set, the status before the attributes.
constexpr PrinterFault faultOfPrinterState(PrinterState state) {
  const PrinterFault status = firstFault(kPrinterStatusRules, state.status);
  return status != PrinterFault::kNone
             ? status
             : firstFault(kPrinterAttributeRules, state.attributes);
}

/// The job's status bits that mean the copy will not print, once the
/// spooler holds the whole document, and the fault each means, as the
/// same state of the print queue means on other systems: a job deleted,
/// then the paper, then the particular faults, then a printer that is not
/// ready or a job held; the bare error bit last. Every other bit
/// (spooling, printing, printed, ...) lets the copy go.
inline constexpr PrinterStateRule kJobStatusRules[] = {
    {JOB_STATUS_DELETING, PrinterFault::kIoError},
    {JOB_STATUS_DELETED, PrinterFault::kIoError},
    {JOB_STATUS_PAPEROUT, PrinterFault::kOutOfPaper},
    {JOB_STATUS_BLOCKED_DEVQ, PrinterFault::kFault},
    {JOB_STATUS_USER_INTERVENTION, PrinterFault::kFault},
    {JOB_STATUS_OFFLINE, PrinterFault::kTimeout},
    {JOB_STATUS_PAUSED, PrinterFault::kTimeout},
    {JOB_STATUS_ERROR, PrinterFault::kFault},
};

/// Whether a job in `status` will print, and if not, why: the first rule
/// whose bit is set.
constexpr PrinterFault faultOfJobStatus(DWORD status) {
  return firstFault(kJobStatusRules, status);
}

/// The ports that ask the user for a file name when a document begins (a
/// Save As dialog): print to file, and the PDF and XPS writers.
inline constexpr std::wstring_view kFileNamePorts[] = {
    L"FILE:",
    L"PORTPROMPT:",
    L"XPSPort:",
};

/// True when one of the printer's ports (`ports`, comma-separated) asks for
/// a file name; the names in any case of letters.
constexpr bool portsAskForFileName(std::wstring_view ports) {
  const auto lower = [](wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
  };
  const auto same = [&](std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  };
  while (!ports.empty()) {
    const std::size_t comma = ports.find(L',');
    std::wstring_view port = ports.substr(0, comma);
    while (!port.empty() && port.front() == L' ') port.remove_prefix(1);
    for (std::wstring_view asking : kFileNamePorts) {
      if (same(port, asking)) return true;
    }
    if (comma == std::wstring_view::npos) break;
    ports.remove_prefix(comma + 1);
  }
  return false;
}

/// The state of a printer as the spooler describes it.
inline PrinterState printerStateOf(const PRINTER_INFO_2W& info) {
  return PrinterState{
      info.Status, info.Attributes,
      info.pPortName != nullptr && portsAskForFileName(info.pPortName)};
}

}  // namespace vornek

#endif  // VORNEK_WINDOWS_PRINTER_STATUS_H_
