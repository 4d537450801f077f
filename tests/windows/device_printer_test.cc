// How a device's writes and their errors come to a fault; the promises
// of a device printer are tests/platform/device_printer_test.cc.
#include "windows/device_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vornek {
namespace {

// A device's writes as a table: the bytes each takes (0: none at all), or
// its fault.
TEST(WriteWholeTest, ADeviceThatTakesNoByteIsAnIoError) {
  struct Case {
    const char* what;
    std::vector<DWORD> takes;  // after the last, a device fault
    PrinterFault fault;
    std::string taken;
  };
  const Case cases[] = {
      {"all at once", {7}, PrinterFault::kNone, "Human\r\n"},
      {"in parts", {2, 1, 4}, PrinterFault::kNone, "Human\r\n"},
      {"none at all", {0}, PrinterFault::kIoError, ""},
      {"some, then none", {3, 0}, PrinterFault::kIoError, "Hum"},
      {"some, then a fault", {3}, PrinterFault::kFault, "Hum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t call = 0;
    std::string taken;
    const PrinterFault fault =
        writeWhole("Human\r\n", [&](std::string_view bytes, DWORD& written) {
          // A call beyond the table is the device fault. It also catches a loop that goes on after
          // the last byte: with {7}, a second call would give kFault.
          if (call == c.takes.size()) return PrinterFault::kFault;
          written = c.takes[call++];
          // The bytes offered must be those still to go: {2, 1, 4} takes "Hu", "m" and "an\r\n".
          // Offering the whole text each time would give "HuHHuma".
          taken += bytes.substr(0, written);
          return PrinterFault::kNone;
        });
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(taken, c.taken);
  }
}

TEST(WriteErrorTest, ErrorsOfAWriteMeanTheirFault) {
  struct Case {
    DWORD error;
    PrinterFault fault;
  };
  const Case cases[] = {
      {ERROR_OUT_OF_PAPER, PrinterFault::kOutOfPaper},
      {ERROR_DISK_FULL, PrinterFault::kOutOfPaper},
      {ERROR_HANDLE_DISK_FULL, PrinterFault::kOutOfPaper},
      {ERROR_NOT_READY, PrinterFault::kTimeout},
      {ERROR_SEM_TIMEOUT, PrinterFault::kTimeout},
      {ERROR_WRITE_FAULT, PrinterFault::kFault},
      {ERROR_NO_DATA, PrinterFault::kIoError},
      {ERROR_BROKEN_PIPE, PrinterFault::kIoError},
      {ERROR_GEN_FAILURE, PrinterFault::kIoError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faultOfWriteError(c.error), c.fault) << c.error;
  }
}

}  // namespace
}  // namespace vornek
