#include "posix/device_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/lp.h>
#include <sys/ioctl.h>
#endif

#include <cerrno>
#include <utility>

namespace vornek {

namespace {

// The status bits of a parallel port, as the port's status register has
// them on every system.
constexpr int kPortOutOfPaper = 0x20;
constexpr int kPortSelected = 0x10;  ///< on line
constexpr int kPortNoError = 0x08;   ///< the error line, active low

#if defined(__linux__)
static_assert(kPortOutOfPaper == LP_POUTPA && kPortSelected == LP_PSELECD &&
              kPortNoError == LP_PERRORP);

// Linux's parallel-port driver reports a printer problem as an error at
// once rather than retrying for ever. Other character devices refuse
// this; fine.
void abortOnPrinterError(int fd) { (void)ioctl(fd, LPABORT, 1); }

// The port's status bits; false when the device is no Linux parallel port.
bool readPortStatus(int fd, int& status) {
  return ioctl(fd, LPGETSTATUS, &status) == 0;
}
#else
// Other systems' port drivers have no such requests: a failed write is an
// input/output error.
void abortOnPrinterError(int /*fd*/) {}
bool readPortStatus(int /*fd*/, int& /*status*/) { return false; }
#endif

}  // namespace

DevicePrinter::DevicePrinter(std::string path, BreakWatch& watch,
                             PrinterPatience patience)
    : path_(std::move(path)), watch_(watch), waited_(patience) {}

DevicePrinter::~DevicePrinter() {
  // Each write went out as it was sent: a failed close loses nothing.
  if (fd_ >= 0) (void)close(fd_);
}

PrinterFault DevicePrinter::open() {
  // Non-blocking, so that neither a port that is not ready nor a FIFO that
  // nobody reads can hang the run; waits below are bounded instead.
  fd_ = ::open(path_.c_str(),
               O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return PrinterFault::kUnavailable;
  struct stat info {};
  if (fstat(fd_, &info) == 0 && S_ISCHR(info.st_mode)) {
    abortOnPrinterError(fd_);
  }
  return PrinterFault::kNone;
}

PrinterFault faultOfPortStatus(int status) {
  // The error line is active low: its bit is clear when the printer reports
  // an error.
  if (status & kPortOutOfPaper) return PrinterFault::kOutOfPaper;
  if (!(status & kPortSelected)) return PrinterFault::kTimeout;  // off line
  if (!(status & kPortNoError)) return PrinterFault::kFault;     // error line
  return PrinterFault::kIoError;
}

PrinterFault DevicePrinter::faultOfFailedWrite(int error) const {
  // A full medium and a file-size limit alike: the room for the copy ran
  // out, the device itself is fine.
  if (error == ENOSPC || error == EFBIG) return PrinterFault::kOutOfPaper;
  if (error != EIO) return PrinterFault::kIoError;
  int status = 0;
  if (!readPortStatus(fd_, status)) return PrinterFault::kIoError;
  return faultOfPortStatus(status);
}

PrinterFault DevicePrinter::send(std::string_view bytes) {
  if (fd_ < 0) {
    const PrinterFault opened = open();
    if (opened != PrinterFault::kNone) return opened;
  }
  const PrinterWrite written = writeToPrinter(fd_, bytes, waited_, watch_);
  return written.error != 0 ? faultOfFailedWrite(written.error) : written.fault;
}

}  // namespace vornek
