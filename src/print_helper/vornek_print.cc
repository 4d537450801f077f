// vornek-print: the program's way into the print system. It makes one job
// of the printed copy on the user's default destination, found as every
// print-system client finds it, and tells the program how that went. The
// conversation is in console/print_protocol.h.
#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "print_helper/print_protocol.h"
#include "print_helper/printer_state.h"

namespace vornek {
namespace {

/// The bounds of the helper's requests, worked out from the program's
/// patience so that they stay below it: the helper can tell what went
/// wrong, and cancel what it made of the job, before the program gives up
/// on it. libcups waits up to a second for an early answer before it
/// starts waiting for the answer, so a request without an answer takes a
/// second more than its bound.
struct Bounds {
  explicit Bounds(int patienceMs)
      : connectMs(patienceMs * 3 / 5),
        answerSeconds(std::max(0.1, (patienceMs - 1000) * 0.75 / 1000)),
        cancelConnectMs(patienceMs / 5),
        cancelAnswerSeconds(std::max(0.1, patienceMs * 0.2 / 1000)) {}
  int connectMs;               ///< reaching the print system
  double answerSeconds;        ///< one answer of the print system
  int cancelConnectMs;         ///< the last try to cancel a job, when
  double cancelAnswerSeconds;  ///< the print system failed to answer once
};

/// The program's patience when it does not give one (milliseconds).
constexpr int kDefaultPatienceMs = 5000;

/// Set when the program tells the helper to stop (SIGTERM).
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void noteStop(int /*signal*/) { stopRequested = 1; }
/// The job's title, also the name of its one document.
constexpr const char* kJobTitle = "vornek";
/// The largest copy record taken; the program's are a line each.
constexpr std::size_t kLargestRecord = 1 << 20;

struct CloseHttp {
  void operator()(http_t* http) const { httpClose(http); }
};
struct FreeDest {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct FreeDestInfo {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using Http = std::unique_ptr<http_t, CloseHttp>;
using Dest = std::unique_ptr<cups_dest_t, FreeDest>;
using DestInfo = std::unique_ptr<cups_dinfo_t, FreeDestInfo>;

// Gives up on a request that is not answered in time, and notes it.
int giveUp(http_t* /*http*/, void* timedOut) {
  *static_cast<bool*>(timedOut) = true;
  return 0;
}

// There is nobody to ask for a password: the program owns the terminal.
const char* noPassword(const char* /*prompt*/, http_t* /*http*/,
                       const char* /*method*/, const char* /*resource*/,
                       void* /*data*/) {
  return nullptr;
}

// Connections to the print system, every wait on them bounded.
struct PrintSystem {
  explicit PrintSystem(Bounds b) : bounds(b) {}
  Http connect() { return connect(bounds.connectMs, bounds.answerSeconds); }
  Http connectToCancel() {
    return connect(bounds.cancelConnectMs, bounds.cancelAnswerSeconds);
  }
  Http connect(int connectMs, double answerSeconds) {
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                           cupsEncryption(), 1, connectMs, nullptr));
    if (http) httpSetTimeout(http.get(), answerSeconds, giveUp, &timedOut);
    return http;
  }
  // The fault of a failed request: a timeout when it got no answer.
  PrinterFault failure(PrinterFault otherwise) const {
    return timedOut ? PrinterFault::kTimeout : otherwise;
  }
  Bounds bounds;
  bool timedOut = false;
};

void answer(char byte) { (void)!write(STDOUT_FILENO, &byte, 1); }

// Tells the program that the print system answered one more request.
void progress() { answer(kProgress); }

int answerFault(PrinterFault fault) {
  answer(answerOf(fault));
  return 1;
}

std::string_view option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

enum class CopyEnd { kComplete, kBrokenOff, kRefused };

// Passes the copy's records from standard input on to the open document.
CopyEnd passCopy(http_t* http) {
  std::array<char, 4096> buffer{};
  for (;;) {
    std::array<char, 32> header{};
    if (std::fgets(header.data(), header.size(), stdin) == nullptr) {
      return CopyEnd::kBrokenOff;
    }
    const char* end = header.data() + std::strlen(header.data());
    std::size_t size = 0;
    const auto [last, error] = std::from_chars(header.data(), end, size);
    if (error != std::errc() || last + 1 != end || *last != '\n' ||
        size > kLargestRecord) {
      return CopyEnd::kBrokenOff;
    }
    if (size == 0) return CopyEnd::kComplete;
    while (size > 0) {
      const std::size_t n =
          std::fread(buffer.data(), 1, std::min(size, buffer.size()), stdin);
      if (n == 0) return CopyEnd::kBrokenOff;
      if (cupsWriteRequestData(http, buffer.data(), n) !=
          HTTP_STATUS_CONTINUE) {
        return CopyEnd::kRefused;
      }
      size -= n;
    }
  }
}

// Drops the unfinished document with its connection and cancels the job
// on a new one, so that no part of a copy is printed.
void cancelJob(PrintSystem& system, Http& http, cups_dest_t* dest, int job) {
  http.reset();
  const Http again = system.connectToCancel();
  if (again) cupsCancelDestJob(again.get(), dest, job);
}

// The program stopped waiting (SIGTERM): cancel the job if there is one
// and end without an answer, since nobody reads it.
int stopNow(PrintSystem& system, Http& http, cups_dest_t* dest, int job) {
  if (job != 0) cancelJob(system, http, dest, job);
  return 1;
}

int printCopy(Bounds bounds) {
  PrintSystem system(bounds);
  Http http = system.connect();
  if (!http) return answerFault(PrinterFault::kUnavailable);
  if (stopRequested) return 1;
  const Dest dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
  if (stopRequested) return 1;
  if (!dest) return answerFault(system.failure(PrinterFault::kUnavailable));
  progress();
  const PrinterFault state =
      faultOfPrinterState({option(*dest, "printer-state"),
                           option(*dest, "printer-is-accepting-jobs"),
                           option(*dest, "printer-state-reasons")});
  if (state != PrinterFault::kNone) return answerFault(state);
  const DestInfo info(cupsCopyDestInfo(http.get(), dest.get()));
  if (stopRequested) return 1;
  if (!info) return answerFault(system.failure(PrinterFault::kUnavailable));
  progress();

  int job = 0;
  const ipp_status_t created = cupsCreateDestJob(
      http.get(), dest.get(), info.get(), &job, kJobTitle, 0, nullptr);
  // A request that timed out may still show the status of an earlier
  // answer, so a timeout counts whatever the status says.
  if (created != IPP_STATUS_OK || system.timedOut || job == 0) {
    const PrinterFault fault = system.failure(PrinterFault::kIoError);
    if (job != 0) cancelJob(system, http, dest.get(), job);
    return stopRequested ? 1 : answerFault(fault);
  }
  if (stopRequested) return stopNow(system, http, dest.get(), job);
  progress();
  if (cupsStartDestDocument(http.get(), dest.get(), info.get(), job, kJobTitle,
                            CUPS_FORMAT_TEXT, 0, nullptr,
                            1) != HTTP_STATUS_CONTINUE ||
      system.timedOut) {
    const PrinterFault fault = system.failure(PrinterFault::kIoError);
    cancelJob(system, http, dest.get(), job);
    return stopRequested ? 1 : answerFault(fault);
  }
  if (stopRequested) return stopNow(system, http, dest.get(), job);
  answer(kJobCreated);

  if (passCopy(http.get()) == CopyEnd::kComplete && !stopRequested &&
      cupsFinishDestDocument(http.get(), dest.get(), info.get()) ==
          IPP_STATUS_OK &&
      !system.timedOut && !stopRequested) {
    answer(kJobAccepted);
    return 0;
  }
  const PrinterFault fault = system.failure(PrinterFault::kIoError);
  cancelJob(system, http, dest.get(), job);
  return stopRequested ? 1 : answerFault(fault);
}

}  // namespace
}  // namespace vornek

// The program gives its patience in milliseconds as the one argument.
int main(int argc, char** argv) {
  // A program that went away is told by a failed write, not by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Told to stop, the helper still finishes the request at hand (each is
  // bounded), then cancels its job: no restart, so a read of the copy is
  // broken off at once.
  struct sigaction stop {};
  stop.sa_handler = vornek::noteStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  cupsSetPasswordCB2(vornek::noPassword, nullptr);
  int patienceMs = vornek::kDefaultPatienceMs;
  if (argc > 1) {
    const std::string_view given = argv[1];
    const auto [end, error] =
        std::from_chars(given.data(), given.data() + given.size(), patienceMs);
    if (error != std::errc() || end != given.data() + given.size() ||
        patienceMs <= 0) {
      patienceMs = vornek::kDefaultPatienceMs;
    }
  }
  return vornek::printCopy(vornek::Bounds(patienceMs));
}
