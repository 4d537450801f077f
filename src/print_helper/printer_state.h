#ifndef VORNEK_PRINT_HELPER_PRINTER_STATE_H_
#define VORNEK_PRINT_HELPER_PRINTER_STATE_H_

#include <string_view>

#include "console/printer_fault.h"

namespace vornek {

/// What one state-reason keyword of a printer means for a copy.
struct StateReasonRule {
  std::string_view keyword;  ///< without a severity suffix, or a whole one
  PrinterFault fault;        ///< kNone: the copy can go
};

/// The state reasons that mean something particular; any other reason of
/// severity error, or without a severity, is a device fault.
inline constexpr StateReasonRule kStateReasonRules[] = {
    {"none", PrinterFault::kNone},
    {"connecting-to-device", PrinterFault::kNone},
    {"cups-waiting-for-job-completed", PrinterFault::kNone},
    {"media-empty", PrinterFault::kOutOfPaper},
    {"media-needed", PrinterFault::kOutOfPaper},
    {"paused", PrinterFault::kTimeout},
    {"moving-to-paused", PrinterFault::kTimeout},
    {"shutdown", PrinterFault::kTimeout},
    {"offline-report", PrinterFault::kTimeout},
};

/// A printer's state as the print system reports it.
struct PrinterState {
  std::string_view state;      ///< printer-state: "3" idle ... "5" stopped
  std::string_view accepting;  ///< printer-is-accepting-jobs: "true"/"false"
  std::string_view reasons;    ///< printer-state-reasons, comma-separated
};

/// The printer-state value of a stopped queue.
inline constexpr std::string_view kStoppedState = "5";

namespace detail {

constexpr bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         text.substr(text.size() - end.size()) == end;
}

constexpr const StateReasonRule* findRule(std::string_view keyword) {
  for (const StateReasonRule& rule : kStateReasonRules) {
    if (rule.keyword == keyword) return &rule;
  }
  return nullptr;
}

}  // namespace detail

/// The fault one state reason means: a rule of the table (for the whole
/// keyword, or for it without "-error"); otherwise nothing for a warning
/// or a report, a device fault for an error or a reason without severity.
constexpr PrinterFault faultOfStateReason(std::string_view reason) {
  if (const StateReasonRule* rule = detail::findRule(reason)) {
    return rule->fault;
  }
  if (detail::endsWith(reason, "-warning") ||
      detail::endsWith(reason, "-report")) {
    return PrinterFault::kNone;
  }
  constexpr std::string_view kError = "-error";
  if (detail::endsWith(reason, kError)) {
    const StateReasonRule* rule =
        detail::findRule(reason.substr(0, reason.size() - kError.size()));
    if (rule != nullptr) return rule->fault;
  }
  return PrinterFault::kFault;
}

/// Whether a copy can go to a printer in `printer`'s state, and if not,
/// why: the first state reason that forbids it, else a stopped queue or
/// one that does not accept jobs (a timeout, as for a printer off line).
constexpr PrinterFault faultOfPrinterState(const PrinterState& printer) {
  std::string_view reasons = printer.reasons;
  while (!reasons.empty()) {
    const std::size_t comma = reasons.find(',');
    const std::string_view reason = reasons.substr(0, comma);
    if (!reason.empty()) {
      const PrinterFault fault = faultOfStateReason(reason);
      if (fault != PrinterFault::kNone) return fault;
    }
    if (comma == std::string_view::npos) break;
    reasons.remove_prefix(comma + 1);
  }
  if (printer.state == kStoppedState || printer.accepting == "false") {
    return PrinterFault::kTimeout;
  }
  return PrinterFault::kNone;
}

}  // namespace vornek

#endif  // VORNEK_PRINT_HELPER_PRINTER_STATE_H_
