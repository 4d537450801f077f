#ifndef VORNEK_WINDOWS_SPOOLER_H_
#define VORNEK_WINDOWS_SPOOLER_H_

#include <windows.h>

#include <optional>
#include <string>

#include "windows/printer_status.h"

namespace vornek {

/// The printable area of a document's pages and the height of one line of
/// its font, in device units.
struct PageLayout {
  int width = 0;
  int height = 0;
  int lineHeight = 0;
};

/// The calls to the Windows spooler and to GDI that a printed copy makes,
/// one member each, so that a copy can also be made against a double.
struct Spooler {
  virtual ~Spooler() = default;
  /// GetDefaultPrinterW: the user's default printer, none when there is
  /// none.
  virtual std::optional<std::wstring> defaultPrinter() = 0;
  /// OpenPrinterW, GetPrinterW level 2 and ClosePrinter: the printer's
  /// state, none when it cannot be opened or asked.
  virtual std::optional<PrinterState> printerState(
      const std::wstring& printer) = 0;
  /// CreateDCW for `printer`, with the copy's fixed-pitch font selected:
  /// its pages, none when no device context can be made.
  virtual std::optional<PageLayout> openDevice(const std::wstring& printer) = 0;
  /// StartDocW: a document called `name`; its job's id, none when it
  /// cannot begin.
  virtual std::optional<DWORD> startDocument(const std::wstring& name) = 0;
  /// StartPage.
  virtual bool startPage() = 0;
  /// TextOutW: one line of text, its top `top` below the top of the
  /// printable area, at its left edge.
  virtual bool drawLine(int top, const std::wstring& text) = 0;
  /// EndPage.
  virtual bool endPage() = 0;
  /// EndDoc: the document goes to the printer.
  virtual bool endDocument() = 0;
  /// AbortDoc: the document is thrown away.
  virtual void abortDocument() = 0;
  /// OpenPrinterW, GetJobW level 1 and ClosePrinter: the JOB_STATUS_* bits
  /// of job `job` of `printer`, none when the spooler no longer has it.
  virtual std::optional<DWORD> jobStatus(const std::wstring& printer,
                                         DWORD job) = 0;
  /// OpenPrinterW, SetJobW with JOB_CONTROL_DELETE and ClosePrinter: job
  /// `job` of `printer` is deleted; false when the spooler refused. Called
  /// while another call of the copy may still be out, from another thread.
  virtual bool deleteJob(const std::wstring& printer, DWORD job) = 0;
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_SPOOLER_H_
