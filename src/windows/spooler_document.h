#ifndef VORNEK_WINDOWS_SPOOLER_DOCUMENT_H_
#define VORNEK_WINDOWS_SPOOLER_DOCUMENT_H_

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "console/printer_fault.h"
#include "windows/spooler.h"

namespace vornek {

/// The name of the copy's document in the spooler.
inline constexpr std::wstring_view kDocumentName = L"vornek";

/// The printed copy as one document on the default printer, drawn line by
/// line as a text editor prints: a line of the copy (its bytes up to CR LF,
/// UTF-8) is a line of the page, from the top of the printable area down,
/// and a page that is full goes out before the next line. The document
/// begins with the first byte sent, after the printer's state allowed it,
/// and goes to the printer when it is finished, unless the state of its job
/// then says it will not print; one that fails or is never finished is
/// thrown away. Each call waits for the spooler as long as it takes;
/// SpoolerPrinter bounds them, but for the calls that wait for the user or
/// for the spooler to take the whole document (waitsUnbounded).
class SpoolerDocument {
 public:
  explicit SpoolerDocument(std::unique_ptr<Spooler> spooler);
  /// Throws away a document begun and not finished.
  ~SpoolerDocument();
  SpoolerDocument(const SpoolerDocument&) = delete;
  SpoolerDocument& operator=(const SpoolerDocument&) = delete;

  /// Draws the whole lines of what was sent so far, beginning the document
  /// on the first call; kNone on success. After a fault every call gives
  /// the same fault.
  [[nodiscard]] PrinterFault send(std::string_view bytes);
  /// Ends the last page and the document; kNone when the spooler took it
  /// and its job can print, or when nothing was sent.
  [[nodiscard]] PrinterFault finish();
  /// Throws away the document, for a copy given up on; nothing more is
  /// drawn.
  void abandon();

  /// True while the call out waits for what has no patience to it: the
  /// user choosing a file in the dialog of a printer that asks for one, or
  /// the spooler taking the whole document (a document it has taken
  /// cannot be called back, so the copy is not given up on then). Safe
  /// from any thread.
  bool waitsUnbounded() const { return unbounded_.load(); }
  /// Deletes the document's job from the spooler, for a copy given up on
  /// while a call is still out; false when there is no job yet or the
  /// spooler refused. Safe from another thread than the one calling the
  /// rest.
  bool deleteJob();
  /// Marks the copy given up on while a call is still out: the call's
  /// task makes no further spooler call. Safe from any thread.
  void giveUp() { givenUp_ = true; }

 private:
  PrinterFault begin();
  PrinterFault drawLine(std::string_view line);
  PrinterFault fail(PrinterFault fault);
  void throwAway();

  std::unique_ptr<Spooler> spooler_;
  std::wstring printer_;       // set before job_
  std::atomic<DWORD> job_{0};  // the job's id, once the document began
  std::atomic<bool> unbounded_{false};
  std::atomic<bool> givenUp_{false};
  PageLayout page_;
  std::string pending_;  // sent, but not yet ended by CR LF
  int top_ = 0;          // where the next line goes on the page
  bool begun_ = false;
  bool documentOpen_ = false;
  bool pageOpen_ = false;
  PrinterFault fault_ = PrinterFault::kNone;
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_SPOOLER_DOCUMENT_H_
