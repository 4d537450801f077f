// vornek-print: the program's way into the print system. It makes one job
// of the printed copy on the user's default destination, found as every
// print-system client finds it, with the destination's saved options, and
// tells the program how that went. The conversation is in
// print_helper/print_protocol.h.
//
// The job is created held and released only once its document is
// complete, so that a job the helper gives up on never prints, even when
// the answer that would have told it so is lost: until the release, a
// cancel that does not arrive leaves a held job, not a copy.
#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "print_helper/print_protocol.h"
#include "print_helper/printer_state.h"

namespace vornek {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/// The program's patience when it does not give one.
constexpr milliseconds kDefaultPatience{5000};
/// The job's title, also the name of its one document.
constexpr const char* kJobTitle = "vornek";
/// The largest copy record taken; the program's are a line each.
constexpr std::size_t kLargestRecord = 1 << 20;

/// Set when the program tells the helper to stop (SIGTERM).
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void noteStop(int /*signal*/) { stopRequested = 1; }

/// The bounds of the helper's waits, from the program's patience: a request
/// is lost when the print system has not answered for the patience, and
/// what follows a lost answer is bounded on its own.
struct Bounds {
  explicit Bounds(milliseconds patience)
      : quiet(patience), settling(settlingTime(patience)) {}
  milliseconds quiet;     ///< without an answer of the print system
  milliseconds settling;  ///< after a lost answer or a stop, for finding
                          ///< out what became of the job and cancelling it
};

struct CloseHttp {
  void operator()(http_t* http) const { httpClose(http); }
};
struct FreeDest {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct FreeDestInfo {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
struct FreeIpp {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, CloseHttp>;
using Dest = std::unique_ptr<cups_dest_t, FreeDest>;
using DestInfo = std::unique_ptr<cups_dinfo_t, FreeDestInfo>;
using Ipp = std::unique_ptr<ipp_t, FreeIpp>;

void tellProgram(char byte) { (void)!write(STDOUT_FILENO, &byte, 1); }

// There is nobody to ask for a password: the program owns the terminal.
const char* noPassword(const char* /*prompt*/, http_t* /*http*/,
                       const char* /*method*/, const char* /*resource*/,
                       void* /*data*/) {
  return nullptr;
}

/// How one request went.
enum class Reply { kAnswered, kLost, kStopped };

/// The print system, every wait on it bounded. A request is given up when
/// the print system has not answered for the patience, or when the program
/// told the helper to stop. After that the helper settles: what it still
/// asks has the settling time, counted once, and a stop no longer breaks it
/// off. libcups waits a fixed second for an early reply in every request
/// before it looks at the bound, so a request lasts at least that long.
class PrintSystem {
 public:
  explicit PrintSystem(Bounds bounds) : bounds_(bounds) { heard(); }

  /// A new connection, or none when the print system is out of reach.
  Http connect() {
    const milliseconds within = std::max(
        std::chrono::ceil<milliseconds>(deadline() - Clock::now()), kLook);
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                           cupsEncryption(), 1,
                           static_cast<int>(within.count()), nullptr));
    if (http) {
      httpSetTimeout(http.get(), std::chrono::duration<double>(kLook).count(),
                     keepWaiting, this);
    }
    return http;
  }

  /// Makes one request through `call` and tells how it went; the program
  /// hears of every answer. A request that got no answer starts the
  /// settling.
  template <typename Call>
  Reply ask(Call call) {
    const Reply reply = request(call);
    if (reply == Reply::kAnswered) {
      heard();
      tellProgram(kProgress);
    }
    return reply;
  }

  /// Starts through `call` a request whose answer comes only when it is
  /// complete, as a document's does: libcups' wait for an early reply is
  /// no answer, so the print system's silence goes on counting.
  template <typename Call>
  Reply start(Call call) {
    return request(call);
  }

  /// From now on the helper finds out what became of its job and cancels
  /// it, within the settling time from the first call.
  void settle() {
    if (settling_) return;
    settling_ = true;
    settleDue_ = Clock::now() + bounds_.settling;
  }
  /// The helper waits for the program, not for the print system: writing
  /// to the print system meanwhile has no bound but the program's.
  void waitOnProgram() {
    until_ = Clock::time_point::max();
    onProgramSince_ = Clock::now();
  }
  /// The program sent the whole copy: the time spent waiting on it was no
  /// silence of the print system.
  void programSpoke() { quietSince_ += Clock::now() - onProgramSince_; }

 private:
  /// How often a wait for the print system looks at its bound.
  static constexpr milliseconds kLook{100};

  template <typename Call>
  Reply request(Call call) {
    until_ = deadline();
    lost_ = false;
    call();
    if (!lost_) return Reply::kAnswered;
    const bool stopped = stopRequested && !settling_;
    settle();
    return stopped ? Reply::kStopped : Reply::kLost;
  }
  void heard() { quietSince_ = Clock::now(); }
  Clock::time_point deadline() const {
    return settling_ ? settleDue_ : quietSince_ + bounds_.quiet;
  }

  static int keepWaiting(http_t* /*http*/, void* data) {
    auto& system = *static_cast<PrintSystem*>(data);
    const bool stop = stopRequested && !system.settling_;
    if (stop || Clock::now() >= system.until_) {
      system.lost_ = true;
      return 0;
    }
    return 1;
  }

  Bounds bounds_;
  Clock::time_point quietSince_;  ///< the print system's last answer
  Clock::time_point onProgramSince_;
  Clock::time_point settleDue_;
  Clock::time_point until_;
  bool lost_ = false;
  bool settling_ = false;
};

/// The fault of a request that got no answer: a timeout, or the stop.
PrinterFault faultOf(Reply reply) {
  return reply == Reply::kStopped ? PrinterFault::kBreak
                                  : PrinterFault::kTimeout;
}

std::string_view option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

/// A request about job `job` of `dest`: Release-Job, Get-Job-Attributes.
Ipp jobRequest(ipp_op_t operation, const cups_dest_t& dest, int job) {
  Ipp request(ippNewRequest(operation));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri",
               nullptr,
               std::string(option(dest, "printer-uri-supported")).c_str());
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id",
                job);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME,
               "requesting-user-name", nullptr, cupsUser());
  return request;
}

/// The jobs the helper has made and must cancel unless the print system
/// is known to have accepted the whole job: one guard for every way out.
class JobGuard {
 public:
  JobGuard(PrintSystem& system, Http& http, const Dest& dest)
      : system_(system), http_(http), dest_(dest) {}
  ~JobGuard() {
    if (accepted_ || jobs_.empty() || !dest_) return;
    // The unfinished document goes with its connection; the cancel takes
    // a new one.
    http_.reset();
    system_.settle();
    const Http http = system_.connect();
    if (!http) return;
    for (const int job : jobs_) {
      (void)system_.ask(
          [&] { cupsCancelDestJob(http.get(), dest_.get(), job); });
    }
  }
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;

  void add(int job) { jobs_.push_back(job); }
  void accepted() { accepted_ = true; }

 private:
  PrintSystem& system_;
  Http& http_;
  const Dest& dest_;
  std::vector<int> jobs_;
  bool accepted_ = false;
};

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

/// One copy made into one job, step by step; each step gives its fault.
class CopyJob {
 public:
  explicit CopyJob(Bounds bounds)
      : system_(bounds), guard_(system_, http_, dest_) {}

  PrinterFault run() {
    for (const auto step :
         {&CopyJob::reach, &CopyJob::findDestination, &CopyJob::create,
          &CopyJob::send, &CopyJob::finish}) {
      if (stopRequested) return PrinterFault::kBreak;
      const PrinterFault fault = (this->*step)();
      if (fault != PrinterFault::kNone) return fault;
    }
    guard_.accepted();
    return PrinterFault::kNone;
  }

 private:
  // Reach the print system.
  PrinterFault reach() {
    http_ = system_.connect();
    return http_ ? PrinterFault::kNone : PrinterFault::kUnavailable;
  }

  // The destination, as every client finds it, with its saved options
  // (the user's lpoptions among them), and whether it can print now.
  PrinterFault findDestination() {
    const Reply found = system_.ask(
        [&] { dest_.reset(cupsGetNamedDest(http_.get(), nullptr, nullptr)); });
    if (found != Reply::kAnswered) return faultOf(found);
    if (!dest_) return PrinterFault::kUnavailable;
    const PrinterFault state =
        faultOfPrinterState({option(*dest_, "printer-state"),
                             option(*dest_, "printer-is-accepting-jobs"),
                             option(*dest_, "printer-state-reasons")});
    if (state != PrinterFault::kNone) return state;
    const Reply described = system_.ask(
        [&] { info_.reset(cupsCopyDestInfo(http_.get(), dest_.get())); });
    if (described != Reply::kAnswered) return faultOf(described);
    return info_ ? PrinterFault::kNone : PrinterFault::kUnavailable;
  }

  // A job held until its document is complete, with the options `lp -d
  // DEST` would send: the destination's own.
  PrinterFault create() {
    cups_option_t* options = nullptr;
    int count = 0;
    for (int i = 0; i < dest_->num_options; ++i) {
      count = cupsAddOption(dest_->options[i].name, dest_->options[i].value,
                            count, &options);
    }
    count = cupsAddOption("job-hold-until", "indefinite", count, &options);
    ipp_status_t status = IPP_STATUS_OK;
    const Reply created = system_.ask([&] {
      status = cupsCreateDestJob(http_.get(), dest_.get(), info_.get(), &job_,
                                 kJobTitle, count, options);
    });
    cupsFreeOptions(count, options);
    if (created == Reply::kAnswered && status == IPP_STATUS_OK && job_ != 0) {
      guard_.add(job_);
      return PrinterFault::kNone;
    }
    // Lost, half an answer, a refusal or given up when told to stop: the
    // job may be there all the same. Told to stop, the helper still looks.
    findLostJobs();
    if (created == Reply::kStopped) return PrinterFault::kBreak;
    return created == Reply::kLost ? PrinterFault::kTimeout
                                   : PrinterFault::kIoError;
  }

  // No job id came back: the job is one of the user's own held jobs titled
  // "vornek" with nothing in it yet, if it is there; each such job is
  // cancelled.
  void findLostJobs() {
    system_.settle();
    const Http http = system_.connect();
    if (!http) return;
    cups_job_t* jobs = nullptr;
    int count = 0;
    (void)system_.ask([&] {
      count = cupsGetJobs2(http.get(), &jobs, dest_->name, 1,
                           CUPS_WHICHJOBS_ACTIVE);
    });
    for (int i = 0; i < count; ++i) {
      const cups_job_t& job = jobs[i];
      if (job.state == IPP_JSTATE_HELD && job.size == 0 &&
          job.title != nullptr && std::strcmp(job.title, kJobTitle) == 0) {
        guard_.add(job.id);
      }
    }
    cupsFreeJobs(count, jobs);
  }

  // The copy, as the job's one document, text/plain, the last one.
  PrinterFault send() {
    http_status_t started = HTTP_STATUS_ERROR;
    const Reply opened = system_.start([&] {
      started =
          cupsStartDestDocument(http_.get(), dest_.get(), info_.get(), job_,
                                kJobTitle, CUPS_FORMAT_TEXT, 0, nullptr, 1);
    });
    if (opened != Reply::kAnswered) return faultOf(opened);
    if (started != HTTP_STATUS_CONTINUE) return PrinterFault::kIoError;
    tellProgram(kJobCreated);
    system_.waitOnProgram();
    const CopyEnd copied = passCopy(http_.get());
    if (copied == CopyEnd::kBrokenOff) return PrinterFault::kBreak;
    if (copied == CopyEnd::kRefused) return PrinterFault::kIoError;
    system_.programSpoke();
    ipp_status_t status = IPP_STATUS_OK;
    const Reply taken = system_.ask([&] {
      status = cupsFinishDestDocument(http_.get(), dest_.get(), info_.get());
    });
    if (taken != Reply::kAnswered) return faultOf(taken);
    return status == IPP_STATUS_OK ? PrinterFault::kNone
                                   : PrinterFault::kIoError;
  }

  // The complete job released for printing. When the answer is lost, the
  // job's state tells whether the release took.
  PrinterFault finish() {
    ipp_status_t status = IPP_STATUS_OK;
    const Reply released = system_.ask([&] {
      Ipp answer(cupsDoRequest(
          http_.get(), jobRequest(IPP_OP_RELEASE_JOB, *dest_, job_).release(),
          "/jobs/"));
      status = cupsLastError();
    });
    if (released == Reply::kStopped) return PrinterFault::kBreak;
    if (released == Reply::kAnswered &&
        status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
      return PrinterFault::kNone;
    }
    // Lost, half an answer or a refusal: the job's state tells whether the
    // release took.
    return stateAfterRelease(released == Reply::kLost ? PrinterFault::kTimeout
                                                      : PrinterFault::kIoError);
  }

  PrinterFault stateAfterRelease(PrinterFault stillHeld) {
    system_.settle();
    const Http http = system_.connect();
    if (!http) return PrinterFault::kTimeout;
    int state = 0;
    const Reply looked = system_.ask([&] {
      const Ipp answer(cupsDoRequest(
          http.get(),
          jobRequest(IPP_OP_GET_JOB_ATTRIBUTES, *dest_, job_).release(),
          "/jobs/"));
      ipp_attribute_t* attribute =
          answer ? ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM)
                 : nullptr;
      if (attribute != nullptr) state = ippGetInteger(attribute, 0);
    });
    if (looked != Reply::kAnswered || state == 0) return PrinterFault::kTimeout;
    if (state == IPP_JSTATE_HELD) return stillHeld;
    if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
      return PrinterFault::kIoError;
    }
    return PrinterFault::kNone;  // pending, processing or done: released
  }

  PrintSystem system_;
  Http http_;
  Dest dest_;
  DestInfo info_;
  int job_ = 0;
  JobGuard guard_;  ///< last, so that it cancels with all the rest still there
};

// The one answer to the program: the job accepted, or the fault. A helper
// told to stop, or whose copy was broken off, answers nobody.
void answerProgram(PrinterFault outcome) {
  if (outcome == PrinterFault::kBreak) return;
  tellProgram(outcome == PrinterFault::kNone ? kJobAccepted
                                             : answerOf(outcome));
}

milliseconds patienceGiven(int argc, char** argv) {
  if (argc < 2) return kDefaultPatience;
  const std::string_view given = argv[1];
  int ms = 0;
  const auto [end, error] =
      std::from_chars(given.data(), given.data() + given.size(), ms);
  if (error != std::errc() || end != given.data() + given.size() || ms <= 0) {
    return kDefaultPatience;
  }
  return milliseconds(ms);
}

}  // namespace
}  // namespace vornek

// The program gives its patience in milliseconds as the one argument.
int main(int argc, char** argv) {
  // A program that went away is told by a failed write, not by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Told to stop, the helper gives up the request at hand and cancels its
  // job: no restart, so a read of the copy is broken off at once.
  struct sigaction stop {};
  stop.sa_handler = vornek::noteStop;
  sigemptyset(&stop.sa_mask);
  if (sigaction(SIGTERM, &stop, nullptr) != 0) return 1;
  cupsSetPasswordCB2(vornek::noPassword, nullptr);
  vornek::PrinterFault outcome = vornek::PrinterFault::kNone;
  {
    vornek::CopyJob job(vornek::Bounds(vornek::patienceGiven(argc, argv)));
    outcome = job.run();
    vornek::answerProgram(outcome);
  }  // the guard cancels here what was not accepted
  return outcome == vornek::PrinterFault::kNone ? 0 : 1;
}
