/*
 * Checks by tables of cases how one printer state reason, and then a whole printer state, becomes
 * the fault that stops a copy, or kNone.
 */
#include "print_helper/printer_state.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vornek {
namespace {

// A -warning ending means no fault even for paper: media-empty-warning gives kNone, media-empty
// and media-empty-error give kOutOfPaper. A rule outweighs a mild ending, so offline-report is
// kTimeout while the vendor's -report is kNone.
TEST(StateReason, MeansAFaultByItsRuleOrItsSeverity) {
  const struct {
    std::string_view reason;
    PrinterFault fault;
  } cases[] = {
      {"none", PrinterFault::kNone},
      {"connecting-to-device", PrinterFault::kNone},
      {"media-empty", PrinterFault::kOutOfPaper},
      {"media-empty-error", PrinterFault::kOutOfPaper},
      {"media-needed-error", PrinterFault::kOutOfPaper},
      {"media-empty-warning", PrinterFault::kNone},
      {"paused", PrinterFault::kTimeout},
      {"shutdown-error", PrinterFault::kTimeout},
      {"offline-report", PrinterFault::kTimeout},
      {"media-jam-error", PrinterFault::kFault},
      {"door-open", PrinterFault::kFault},
      {"marker-supply-empty-error", PrinterFault::kFault},
      {"toner-low-warning", PrinterFault::kNone},
      {"cups-insecure-filter-warning", PrinterFault::kNone},
      {"com.vendor-something-report", PrinterFault::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.fault, faultOfStateReason(c.reason)) << c.reason;
  }
}

// Reasons count in list order: door-open-error before media-needed gives kFault, and
// toner-low-warning is passed over for the media-empty-error behind it. With no fault among the
// reasons, a first field of 5 or a second of false gives kTimeout; empty fields give kNone.
TEST(PrinterState, TheFirstReasonThatForbidsACopyThenTheQueue) {
  const struct {
    PrinterState printer;
    PrinterFault fault;
  } cases[] = {
      {{"3", "true", "none"}, PrinterFault::kNone},
      {{"4", "true", ""}, PrinterFault::kNone},
      {{"", "", ""}, PrinterFault::kNone},
      {{"3", "true", "toner-low-warning,media-empty-error"},
       PrinterFault::kOutOfPaper},
      {{"3", "true", "door-open-error,media-needed"}, PrinterFault::kFault},
      {{"5", "true", "paused"}, PrinterFault::kTimeout},
      {{"5", "true", "none"}, PrinterFault::kTimeout},
      {{"5", "true", "media-empty-error,paused"}, PrinterFault::kOutOfPaper},
      {{"3", "false", "none"}, PrinterFault::kTimeout},
      {{"3", "true", "offline-report"}, PrinterFault::kTimeout},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.fault, faultOfPrinterState(c.printer)) << c.printer.reasons;
  }
}

}  // namespace
}  // namespace vornek
