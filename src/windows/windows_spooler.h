#ifndef VORNEK_WINDOWS_WINDOWS_SPOOLER_H_
#define VORNEK_WINDOWS_WINDOWS_SPOOLER_H_

#include <windows.h>

#include <optional>
#include <string>

#include "windows/spooler.h"

namespace vornek {

/// The real spooler. The spooler's library (winspool.drv) is loaded with
/// the first call, so that a run without a printed copy never loads it.
/// Owns the printer's device context and the copy's font.
class WindowsSpooler final : public Spooler {
 public:
  WindowsSpooler() = default;
  WindowsSpooler(const WindowsSpooler&) = delete;  ///< owns the device
  WindowsSpooler& operator=(const WindowsSpooler&) = delete;
  /// Frees the device context, the font and the library.
  ~WindowsSpooler() override;

  std::optional<std::wstring> defaultPrinter() override;
  std::optional<PrinterState> printerState(
      const std::wstring& printer) override;
  std::optional<PageLayout> openDevice(const std::wstring& printer) override;
  std::optional<DWORD> startDocument(const std::wstring& name) override;
  bool startPage() override;
  bool drawLine(int top, const std::wstring& text) override;
  bool endPage() override;
  bool endDocument() override;
  void abortDocument() override;
  std::optional<DWORD> jobStatus(const std::wstring& printer,
                                 DWORD job) override;
  bool deleteJob(const std::wstring& printer, DWORD job) override;

 private:
  bool load();
  bool selectFont();

  HMODULE library_ = nullptr;
  decltype(&GetDefaultPrinterW) getDefaultPrinter_ = nullptr;
  decltype(&OpenPrinterW) openPrinter_ = nullptr;
  decltype(&GetPrinterW) getPrinter_ = nullptr;
  decltype(&ClosePrinter) closePrinter_ = nullptr;
  decltype(&GetJobW) getJob_ = nullptr;
  decltype(&SetJobW) setJob_ = nullptr;
  HDC device_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ deviceFont_ = nullptr;  // the device's own, selected back at the end
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_WINDOWS_SPOOLER_H_
