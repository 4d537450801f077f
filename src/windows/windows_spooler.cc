/*
 * Prints through GDI and asks the Windows print spooler about printers and jobs. The spooler
 * functions are looked up by name in winspool.drv: defaultPrinter() and printerState() call load()
 * themselves, while jobStatus() and deleteJob() rely on one of them having loaded the functions
 * before. Drawing shares one device context, which openDevice() creates and gives its font;
 * startDocument(), startPage(), drawLine(), endPage() and endDocument() then work on it in that
 * order. The job number from startDocument() is what jobStatus() and deleteJob() take.
 */
#include "windows/windows_spooler.h"

#include <winspool.h>

#include <climits>
#include <vector>

namespace vornek {

namespace {

/// The copy's font: fixed pitch, 10 points, at most as wide as fits 80
/// columns across the printable area.
constexpr int kFontPoints = 10;
constexpr int kColumns = 80;

// Call is deduced from the member that receives the pointer, so the cast yields the signature
// declared in winspool.h. A name that the library lacks leaves the member null and returns false.
template <typename Call>
bool find(HMODULE library, const char* name, Call& call) {
  const FARPROC found = GetProcAddress(library, name);
  // Through void (*)(), the type that any function pointer converts to.
  call = reinterpret_cast<Call>(reinterpret_cast<void (*)()>(found));
  return call != nullptr;
}

HFONT createFont(int height) {
  // A negative height asks for the character height without internal leading, which is what a
  // point size measures; a positive one would mean the cell height. Width 0 lets GDI choose the
  // width that goes with the height.
  return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
}

// Closes a printer handle of the spooler with its owner.
class OpenPrinter {
 public:
  OpenPrinter(HANDLE handle, decltype(&ClosePrinter) close)
      : handle_(handle), close_(close) {}
  ~OpenPrinter() {
    if (handle_ != nullptr) close_(handle_);
  }
  // A copy would close the same handle a second time.
  OpenPrinter(const OpenPrinter&) = delete;
  OpenPrinter& operator=(const OpenPrinter&) = delete;

 private:
  HANDLE handle_;
  decltype(&ClosePrinter) close_;
};

}  // namespace

WindowsSpooler::~WindowsSpooler() {
  if (device_ != nullptr) {
    // GDI does not delete a font that is selected into a device context, so the device's own font
    // goes back in before font_ is deleted below.
    if (deviceFont_ != nullptr) SelectObject(device_, deviceFont_);
    DeleteDC(device_);
  }
  if (font_ != nullptr) DeleteObject(font_);
  if (library_ != nullptr) FreeLibrary(library_);
}

bool WindowsSpooler::load() {
  if (library_ != nullptr) return true;
  // The search is limited to the system directory, so a file of the same name beside the program
  // or in the current directory is not picked up.
  library_ =
      LoadLibraryExW(L"winspool.drv", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library_ == nullptr) return false;
  return find(library_, "GetDefaultPrinterW", getDefaultPrinter_) &&
         find(library_, "OpenPrinterW", openPrinter_) &&
         find(library_, "GetPrinterW", getPrinter_) &&
         find(library_, "ClosePrinter", closePrinter_) &&
         find(library_, "GetJobW", getJob_) &&
         find(library_, "SetJobW", setJob_);
}

std::optional<std::wstring> WindowsSpooler::defaultPrinter() {
  if (!load()) return std::nullopt;
  DWORD size = 0;
  // The call without a buffer is expected to fail and to set size to the characters needed, the
  // closing null included.
  if (getDefaultPrinter_(nullptr, &size) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
    return std::nullopt;  // there is no default printer
  }
  std::vector<wchar_t> name(size);
  if (!getDefaultPrinter_(name.data(), &size)) return std::nullopt;
  // Building the string from the pointer stops at the null, which size counts as well.
  return std::wstring(name.data());
}

std::optional<PrinterState> WindowsSpooler::printerState(
    const std::wstring& printer) {
  if (!load()) return std::nullopt;
  // OpenPrinterW takes a pointer to non-const characters, hence the copy.
  std::wstring name = printer;
  HANDLE handle = nullptr;
  if (!openPrinter_(name.data(), &handle, nullptr)) return std::nullopt;
  const OpenPrinter open(handle, closePrinter_);
  DWORD size = 0;
  if (getPrinter_(handle, 2, nullptr, 0, &size) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
    return std::nullopt;
  }
  // PRINTER_INFO_2 and the strings it points to, suitably aligned.
  std::vector<PRINTER_INFO_2W> info(size / sizeof(PRINTER_INFO_2W) + 1);
  // The division plus one rounds the buffer up to whole structures: with 136 bytes each, a size of
  // 1000 gives 7 + 1 = 8 of them, or 1088 bytes.
  if (!getPrinter_(handle, 2, reinterpret_cast<BYTE*>(info.data()),
                   static_cast<DWORD>(info.size() * sizeof(PRINTER_INFO_2W)),
                   &size)) {
    return std::nullopt;
  }
  return printerStateOf(info.front());
}

bool WindowsSpooler::selectFont() {
  const int dpiX = GetDeviceCaps(device_, LOGPIXELSX);
  const int dpiY = GetDeviceCaps(device_, LOGPIXELSY);
  const int width = GetDeviceCaps(device_, HORZRES);
  if (dpiX <= 0 || dpiY <= 0 || width <= 0) return false;
  // A point is 1/72 inch, so 10 points at 600 dpi are 6000 / 72, rounded to 83 pixels.
  int height = MulDiv(kFontPoints, dpiY, 72);
  for (int attempt = 0; attempt < 2; ++attempt) {
    font_ = createFont(height);
    if (font_ == nullptr) return false;
    const HGDIOBJ previous = SelectObject(device_, font_);
    if (previous == nullptr || previous == HGDI_ERROR) return false;
    if (deviceFont_ == nullptr) deviceFont_ = previous;
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(device_, &metrics)) return false;
    const long columnsWidth =
        static_cast<long>(metrics.tmAveCharWidth) * kColumns;
    // The second font is taken whatever its width, as rounding may leave it slightly off. For
    // example, 80 columns of 50 pixels need 4000; on a width of 3600 the height 83 becomes 75.
    if (columnsWidth <= width || attempt > 0) return true;
    // Too wide for 80 columns: smaller, in proportion.
    SelectObject(device_, deviceFont_);
    DeleteObject(font_);
    // Cleared so that the destructor does not delete the font again if the new height comes out as
    // 0.
    font_ = nullptr;
    height = MulDiv(height, width, static_cast<int>(columnsWidth));
    if (height <= 0) return false;
  }
  return true;
}

std::optional<PageLayout> WindowsSpooler::openDevice(
    const std::wstring& printer) {
  device_ = CreateDCW(nullptr, printer.c_str(), nullptr, nullptr);
  // On failure the device context and font stay in their members, and the destructor frees them.
  if (device_ == nullptr || !selectFont()) return std::nullopt;
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(device_, &metrics)) return std::nullopt;
  PageLayout page;
  page.width = GetDeviceCaps(device_, HORZRES);
  page.height = GetDeviceCaps(device_, VERTRES);
  page.lineHeight =
      static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading);
  if (page.width <= 0 || page.height <= 0 || page.lineHeight <= 0) {
    return std::nullopt;
  }
  return page;
}

std::optional<DWORD> WindowsSpooler::startDocument(const std::wstring& name) {
  DOCINFOW document{};
  document.cbSize = sizeof document;
  document.lpszDocName = name.c_str();
  const int job = StartDocW(device_, &document);
  if (job <= 0) return std::nullopt;
  return static_cast<DWORD>(job);
}

bool WindowsSpooler::startPage() { return StartPage(device_) > 0; }

bool WindowsSpooler::drawLine(int top, const std::wstring& text) {
  // TextOutW takes the length as an int, which a longer text would overflow in the cast.
  if (text.size() > INT_MAX) return false;
  return TextOutW(device_, 0, top, text.c_str(),
                  static_cast<int>(text.size())) != FALSE;
}

bool WindowsSpooler::endPage() { return EndPage(device_) > 0; }

bool WindowsSpooler::endDocument() { return EndDoc(device_) > 0; }

void WindowsSpooler::abortDocument() { AbortDoc(device_); }

std::optional<DWORD> WindowsSpooler::jobStatus(const std::wstring& printer,
                                               DWORD job) {
  std::wstring name = printer;
  HANDLE handle = nullptr;
  if (!openPrinter_(name.data(), &handle, nullptr)) return std::nullopt;
  const OpenPrinter open(handle, closePrinter_);
  DWORD size = 0;
  // As in printerState(), the first call only asks for the size, here in bytes.
  if (getJob_(handle, job, 1, nullptr, 0, &size) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
    return std::nullopt;  // no such job (any more)
  }
  // JOB_INFO_1 and the strings it points to, suitably aligned.
  std::vector<JOB_INFO_1W> info(size / sizeof(JOB_INFO_1W) + 1);
  if (!getJob_(handle, job, 1, reinterpret_cast<BYTE*>(info.data()),
               static_cast<DWORD>(info.size() * sizeof(JOB_INFO_1W)), &size)) {
    return std::nullopt;
  }
  // A status of 0 is still a value: the job exists with no flag set, unlike nullopt.
  return info.front().Status;
}

bool WindowsSpooler::deleteJob(const std::wstring& printer, DWORD job) {
  std::wstring name = printer;
  HANDLE handle = nullptr;
  if (!openPrinter_(name.data(), &handle, nullptr)) return false;
  const OpenPrinter open(handle, closePrinter_);
  // Level 0 with no job data changes none of the job's settings and carries out only the command.
  return setJob_(handle, job, 0, nullptr, JOB_CONTROL_DELETE) != FALSE;
}

}  // namespace vornek
