#include "windows/device_printer.h"

#include <algorithm>
#include <utility>

#include "windows/wide_text.h"

namespace vornek {

namespace {

/// What a failed write's error code means; any other is an I/O error.
struct WriteErrorRule {
  DWORD error;
  PrinterFault fault;
};

constexpr WriteErrorRule kWriteErrorRules[] = {
    {ERROR_OUT_OF_PAPER, PrinterFault::kOutOfPaper},
    // A full disk: the room for the copy ran out, the device is fine.
    {ERROR_DISK_FULL, PrinterFault::kOutOfPaper},
    {ERROR_HANDLE_DISK_FULL, PrinterFault::kOutOfPaper},
    {ERROR_NOT_READY, PrinterFault::kTimeout},
    {ERROR_SEM_TIMEOUT, PrinterFault::kTimeout},
    {ERROR_WRITE_FAULT, PrinterFault::kFault},
};

/// The most handed to one write.
constexpr DWORD kLargestWrite = 1u << 20;

}  // namespace

PrinterFault faultOfWriteError(DWORD error) {
  for (const WriteErrorRule& rule : kWriteErrorRules) {
    if (rule.error == error) return rule.fault;
  }
  return PrinterFault::kIoError;
}

DevicePrinter::DevicePrinter(std::string path, BreakWatch& watch,
                             PrinterPatience patience)
    : path_(std::move(path)),
      watch_(watch),
      patience_(patience),
      waited_(patience) {}

DevicePrinter::~DevicePrinter() {
  // Each write was waited for: a failed close loses nothing.
  if (device_ != INVALID_HANDLE_VALUE) (void)CloseHandle(device_);
}

PrinterFault DevicePrinter::open() {
  const std::wstring path = wideFromUtf8(path_);
  if (path.empty() || !written_.ok()) return PrinterFault::kUnavailable;
  // Overlapped, so that neither a port that is not ready nor a pipe that
  // nobody reads can hang the run; the waits below are bounded instead.
  device_ = CreateFileW(path.c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (device_ == INVALID_HANDLE_VALUE) return PrinterFault::kUnavailable;
  return PrinterFault::kNone;
}

PrinterFault DevicePrinter::write(std::string_view bytes, DWORD& written) {
  // Every part written before this one was progress.
  waited_.renew();
  pending_ = OVERLAPPED{};
  // At the end of a file, wherever that is by then; a device has none.
  pending_.Offset = 0xFFFFFFFF;
  pending_.OffsetHigh = 0xFFFFFFFF;
  pending_.hEvent = written_.handle();
  const auto size =
      static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kLargestWrite));
  if (!WriteFile(device_, bytes.data(), size, nullptr, &pending_)) {
    const DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) return faultOfWriteError(error);
    const PrinterFault waited =
        waitForPrinter({written_.handle()}, waited_, watch_);
    if (waited != PrinterFault::kNone) {
      // Given up: the write is called back, and waited for as long as a
      // quiet printer is. A call that fails leaves the write to end by
      // itself, which the wait tells.
      (void)CancelIoEx(device_, &pending_);
      PrinterWaitTime calledBack({patience_.quiet});
      if (waitForPrinter({written_.handle()}, calledBack, unwatched()) !=
          PrinterFault::kNone) {
        broken_ = true;
      }
      return waited;
    }
  }
  if (!GetOverlappedResult(device_, &pending_, &written, FALSE)) {
    return faultOfWriteError(GetLastError());
  }
  return PrinterFault::kNone;
}

PrinterFault DevicePrinter::send(std::string_view bytes) {
  if (broken_) return PrinterFault::kIoError;
  if (device_ == INVALID_HANDLE_VALUE) {
    const PrinterFault opened = open();
    if (opened != PrinterFault::kNone) return opened;
  }
  return writeWhole(bytes, [this](std::string_view part, DWORD& written) {
    return write(part, written);
  });
}

PrinterFault writeWhole(std::string_view bytes, const DeviceWrite& write) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const PrinterFault fault = write(bytes, written);
    if (fault != PrinterFault::kNone) return fault;
    if (written == 0) return PrinterFault::kIoError;  // takes nothing at all
    bytes.remove_prefix(std::min<std::size_t>(written, bytes.size()));
  }
  return PrinterFault::kNone;
}

}  // namespace vornek
