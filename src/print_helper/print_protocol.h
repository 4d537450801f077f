#ifndef VORNEK_PRINT_HELPER_PRINT_PROTOCOL_H_
#define VORNEK_PRINT_HELPER_PRINT_PROTOCOL_H_

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "console/printer_fault.h"

namespace vornek {

// How the program and its print helper talk. The program starts the
// helper with three arguments: its patience in milliseconds, a descriptor
// that the program alone holds the other end of, so that the helper sees
// the program's end, however it comes, and the mark of the run's job (a
// job-uuid), so that the job is known by it whatever becomes of the
// helper. A helper that ends without its answer is followed by a short
// run of its own, given kAskTheQueue as a fourth argument: it cancels the
// job with the mark if it is still held, and answers kJobAccepted when the
// job was released, or a fault (kIoError when nothing will print). The program
// writes the copy to the helper's standard input as records: the number of
// bytes in decimal and a line feed, then the bytes; the empty record "0\n" says
// the copy is complete. The helper answers on its standard output with single
// bytes: kProgress each time one of its requests of the print system has
// ended (answered or given up), and at least every heartbeatOf() its
// patience while it lives, kJobCreated once its job is open, then
// kJobAccepted when the print system has taken the whole job, or one fault
// byte, after which it ends; told to stop before its release, it says
// kNothingReleased at once. A copy that ends without the empty record is
// broken off and the helper cancels its job; so it does when it is told to
// stop (SIGTERM) or the program ends.

// A request of the print system that hears nothing from it for the
// patience is a timeout, the silence counted from the last byte heard.
// After a timeout or a stop the helper finds out what became of its job
// and cancels it, within settleTimeOf() the patience, and all of its work
// within wholeBoundOf() the patience from its start.

/// How often at least the helper tells the program that it lives.
constexpr std::chrono::milliseconds heartbeatOf(
    std::chrono::milliseconds patience) {
  return patience / 5;
}

/// The bound of a whole copy, whatever happens in it: the waits for
/// answers, the cancel and the look for a job whose creation got no answer
/// (a minute at the patience of 5 s).
constexpr std::chrono::milliseconds wholeBoundOf(
    std::chrono::milliseconds patience) {
  return patience * 12;
}

/// How long the helper takes at most, once it gave up or was told to stop,
/// to find out what became of its job and cancel it; within the whole
/// bound, which keeps this much of itself for it.
constexpr std::chrono::milliseconds settleTimeOf(
    std::chrono::milliseconds patience) {
  return patience * 2;
}

/// How much longer than its patience the program waits on the helper for
/// a word: a helper that says nothing for so long is gone or stuck. (The
/// helper also tells of a print system that never answers within this.)
constexpr std::chrono::milliseconds helperMargin(
    std::chrono::milliseconds patience) {
  return patience / 2;
}

/// The helper's word that one of its requests ended, or that it lives: the
/// program counts its patience from here.
inline constexpr char kProgress = '.';
/// The helper's answer that its job is open and waits for the copy.
inline constexpr char kJobCreated = 'J';
/// The helper's answer that the print system has accepted the whole job.
inline constexpr char kJobAccepted = 'A';
/// The helper's word, when told to stop before it began to release its
/// job, that it never will: nothing of the run can print, whatever its
/// clean-up still does.
inline constexpr char kNothingReleased = 'N';
/// The record that ends a complete copy.
inline constexpr std::string_view kCopyComplete = "0\n";

/// One fault the helper can answer, and its byte.
struct FaultAnswer {
  char byte;           ///< as sent by the helper
  PrinterFault fault;  ///< what it means
};

/// Every fault byte of the helper.
inline constexpr FaultAnswer kFaultAnswers[] = {
    {'U', PrinterFault::kUnavailable}, {'T', PrinterFault::kTimeout},
    {'P', PrinterFault::kOutOfPaper},  {'F', PrinterFault::kFault},
    {'E', PrinterFault::kIoError},
};

/// The byte that answers `fault`; the I/O error's byte for kNone.
constexpr char answerOf(PrinterFault fault) {
  for (const FaultAnswer& a : kFaultAnswers) {
    if (a.fault == fault) return a.byte;
  }
  return 'E';
}

/// The fault that `byte` answers; an I/O error for any byte that is none.
constexpr PrinterFault faultOfAnswer(char byte) {
  for (const FaultAnswer& a : kFaultAnswers) {
    if (a.byte == byte) return a.fault;
  }
  return PrinterFault::kIoError;
}

/// The fourth argument of the short run that asks the queue.
inline constexpr std::string_view kAskTheQueue = "ask";

/// A mark that only this run gives its job: a random job-uuid.
inline std::string newJobMark() {
  std::random_device random;
  std::array<unsigned, 4> words{};
  for (unsigned& word : words) word = random();
  std::array<char, 64> text{};
  (void)std::snprintf(text.data(), text.size(),  // it always fits
                      "urn:uuid:%08x-%04x-4%03x-%04x-%04x%08x", words[0],
                      words[1] >> 16, words[1] & 0xfffu,
                      0x8000u | (words[2] >> 18), words[2] & 0xffffu, words[3]);
  return text.data();
}

/// Whether `text` is a mark as newJobMark() makes them.
constexpr bool isJobMark(std::string_view text) {
  constexpr std::string_view kStart = "urn:uuid:";
  if (text.size() != kStart.size() + 36 ||
      text.substr(0, kStart.size()) != kStart) {
    return false;
  }
  for (const char c : text.substr(kStart.size())) {
    if (!(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

/// The record that carries `bytes` to the helper.
inline std::string copyRecord(std::string_view bytes) {
  std::string record = std::to_string(bytes.size());
  record += '\n';
  record += bytes;
  return record;
}

}  // namespace vornek

#endif  // VORNEK_PRINT_HELPER_PRINT_PROTOCOL_H_
