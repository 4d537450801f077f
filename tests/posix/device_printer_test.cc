// What a parallel port tells of its failure; the promises of a device
// printer are tests/platform/device_printer_test.cc.
#include "posix/device_printer.h"

#include <gtest/gtest.h>
#include <linux/lp.h>

#include <utility>

namespace vornek {
namespace {

// The rows fix an order: paper out wins, then off line, then a low error line, and what is left is
// an I/O error. Status 0 has the error line low as well, yet gives kTimeout because the printer is
// not selected.
TEST(PortStatus, TellsTheFailureByItsBits) {
  // LP_PERRORP is the error line, active low: set means no error.
  const std::pair<int, PrinterFault> cases[] = {
      {LP_PSELECD | LP_PERRORP, PrinterFault::kIoError},
      {LP_PSELECD | LP_PERRORP | LP_PBUSY | LP_PACK, PrinterFault::kIoError},
      {LP_POUTPA | LP_PSELECD | LP_PERRORP, PrinterFault::kOutOfPaper},
      {LP_POUTPA, PrinterFault::kOutOfPaper},  // paper out tells most
      {LP_POUTPA | LP_PSELECD, PrinterFault::kOutOfPaper},
      {LP_PERRORP, PrinterFault::kTimeout},  // off line
      {0, PrinterFault::kTimeout},
      {LP_PSELECD, PrinterFault::kFault},  // on line, error line low
      {LP_PSELECD | LP_PBUSY, PrinterFault::kFault},
  };
  for (const auto& [status, fault] : cases) {
    EXPECT_EQ(fault, faultOfPortStatus(status)) << std::hex << status;
  }
}

}  // namespace
}  // namespace vornek
