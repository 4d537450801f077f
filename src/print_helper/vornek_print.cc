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
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "print_helper/print_protocol.h"
#include "print_helper/printer_state.h"

namespace vornek {
namespace {

using std::chrono::milliseconds;

/// The program's patience when it does not give one.
constexpr milliseconds kDefaultPatience{5000};
/// The job's title, also the name of its one document.
constexpr const char* kJobTitle = "vornek";
/// The largest copy record taken; the program's are a line each.
constexpr std::size_t kLargestRecord = 1 << 20;

/// Set when the helper is told to stop: SIGTERM, or the program's end.
std::atomic<bool> stopRequested{false};
/// Set once the helper settles: a stop no longer breaks its requests off,
/// the deadline of settling does.
std::atomic<bool> settling{false};
/// Set when the request under way is to be broken off, for httpConnect2,
/// which looks at a plain int.
volatile int connectCancelled = 0;
/// The connection of the request under way that a stop or a deadline
/// breaks off; -1 while none may be.
std::atomic<int> breakableSocket{-1};
/// Set once the helper may release its job (or keep the hold asked for):
/// a stop before that is told to the program as kNothingReleased. It and
/// stopRequested are each set before the other is read, so that either the
/// stop sees the release begun or the release sees the stop.
std::atomic<bool> releaseBegun{false};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: a shut-down socket ends libcups' wait on it at once,
// and the flag a connect under way.
void breakRequest() {
  connectCancelled = 1;
  const int fd = breakableSocket.load();
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

void stop() {
  stopRequested.store(true);
  if (!releaseBegun.load()) {
    const char byte = kNothingReleased;
    // A program that is gone hears nothing anyway.
    (void)!write(STDOUT_FILENO, &byte, 1);
  }
  if (!settling.load()) breakRequest();
}

using Clock = std::chrono::steady_clock;

/// The deadline of what the helper does now, its work or its settling:
/// once it has passed, the request under way is broken off and no further
/// one is made. The watch on it and the helper's steps share it.
class Deadline {
 public:
  /// From now on the deadline is `due`, not yet passed.
  void set(Clock::time_point due) {
    const std::lock_guard<std::mutex> lock(mutex_);
    due_ = due;
    passed_ = false;
    connectCancelled = 0;
  }
  /// Breaks the request under way off once the deadline has passed.
  void check() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (passed_ || Clock::now() < due_) return;
    passed_ = true;
    breakRequest();
  }
  bool passed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return passed_;
  }

 private:
  std::mutex mutex_;
  Clock::time_point due_ = Clock::time_point::max();
  bool passed_ = false;
};

Deadline deadline;

/// Keeps the deadline, looking at it every `tick`.
void keepDeadline(milliseconds tick) {
  std::thread([tick] {
    for (;;) {
      std::this_thread::sleep_for(tick);
      deadline.check();
    }
  }).detach();
}

extern "C" void noteStop(int /*signal*/) {
  const int savedErrno = errno;
  stop();
  errno = savedErrno;
}

/// Stops the helper when the program ends, however it ends: the program
/// holds the write end of `fd`, which only its end closes.
void watchProgram(int fd) {
  std::thread([fd] {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    stop();
  }).detach();
}

/// Tells the program every `period` that the helper lives, however long a
/// request of the print system takes.
void beatHeart(milliseconds period) {
  std::thread([period] {
    for (;;) {
      std::this_thread::sleep_for(period);
      const char byte = kProgress;
      if (write(STDOUT_FILENO, &byte, 1) < 0 && errno == EPIPE) return;
    }
  }).detach();
}

struct CloseHttp {
  void operator()(http_t* http) const {
    // Nothing may shut its descriptor down once it is closed and reused.
    int fd = httpGetFd(http);
    breakableSocket.compare_exchange_strong(fd, -1);
    httpClose(http);
  }
};
struct FreeDest {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct FreeIpp {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, CloseHttp>;
using Dest = std::unique_ptr<cups_dest_t, FreeDest>;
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

/// The print system, every wait on it bounded by the patience: a request
/// is lost when the print system has sent nothing for that long, counted
/// from the last byte heard (libcups' timeout of the connection is the
/// patience, and each of its waits is for the next piece of the answer).
/// A stop breaks the request under way off at once by shutting its
/// connection down (a connect under way by its flag). All of the work has
/// the whole bound less the time of settling: after a lost answer, a stop
/// or that deadline the helper settles: it finds out what became of its
/// job and cancels it, each question with the whole patience again, all of
/// them within the time of settling and the whole bound; a stop no longer
/// breaks that off, its deadline does.
class PrintSystem {
 public:
  /// The print system with `patience` for each request, and `whole` for
  /// all of them.
  PrintSystem(milliseconds patience, milliseconds whole)
      : patience_(patience), end_(Clock::now() + whole) {
    deadline.set(end_ - std::min(whole, settleTimeOf(patience)));
  }

  /// A new connection, or none when the print system is out of reach, or
  /// the helper was told to stop or its deadline passed.
  Http connect() {
    if (over()) return nullptr;
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                           cupsEncryption(), 1,
                           static_cast<int>(patience_.count()),
                           const_cast<int*>(&connectCancelled)));
    if (!http) return http;
    httpSetTimeout(http.get(), std::chrono::duration<double>(patience_).count(),
                   giveUp, this);
    breakableSocket.store(httpGetFd(http.get()));
    if (over()) return nullptr;
    return http;
  }

  /// Makes one request through `call` and tells how it went; the program
  /// hears of every request that ended, answered or not.
  template <typename Call>
  Reply ask(Call call) {
    brokenOff_ = true;
    if (stopped()) return Reply::kStopped;
    if (deadline.passed()) return Reply::kLost;
    lost_ = false;
    call();
    tellProgram(kProgress);
    if (stopped()) return Reply::kStopped;
    brokenOff_ = deadline.passed();
    return lost_ || brokenOff_ ? Reply::kLost : Reply::kAnswered;
  }

  /// Whether the last request was broken off (by a stop or the deadline),
  /// so that its connection tells nothing more.
  bool brokenOff() const { return brokenOff_; }
  /// Whether the helper may make no further request now.
  bool over() { return stopped() || deadline.passed(); }
  milliseconds patience() const { return patience_; }

  /// From now on the helper finds out what became of its job and cancels
  /// it, within the time of settling: a stop no longer breaks a request
  /// off.
  void settle() {
    if (settling_) return;
    settling_ = true;
    settling.store(true);
    breakableSocket.store(-1);
    deadline.set(std::min(end_, Clock::now() + settleTimeOf(patience_)));
  }

 private:
  // libcups asks only once it has waited the whole patience for a byte.
  static int giveUp(http_t* /*http*/, void* data) {
    static_cast<PrintSystem*>(data)->lost_ = true;
    return 0;
  }

  bool stopped() const { return !settling_ && stopRequested.load(); }

  milliseconds patience_;
  Clock::time_point end_;  ///< of the whole bound
  bool lost_ = false;
  bool brokenOff_ = false;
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

/// A request of `operation` about `dest`, by this user.
Ipp printerRequest(ipp_op_t operation, const cups_dest_t& dest) {
  Ipp request(ippNewRequest(operation));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri",
               nullptr,
               std::string(option(dest, "printer-uri-supported")).c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME,
               "requesting-user-name", nullptr, cupsUser());
  return request;
}

/// A request about job `job` of `dest`: Release-Job, Cancel-Job,
/// Get-Job-Attributes. Each goes to the print system at once, with no
/// question about the destination before it.
Ipp jobRequest(ipp_op_t operation, const cups_dest_t& dest, int job) {
  Ipp request = printerRequest(operation, dest);
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id",
                job);
  return request;
}

/// The answer's status and the answer itself.
struct Answer {
  ipp_status_t status = IPP_STATUS_ERROR_INTERNAL;
  Ipp ipp;
  bool ok() const { return ipp && status <= IPP_STATUS_OK_EVENTS_COMPLETE; }
};

Answer doRequest(http_t* http, Ipp request, const char* resource) {
  Answer answer;
  answer.ipp.reset(cupsDoRequest(http, request.release(), resource));
  answer.status = cupsLastError();
  return answer;
}

/// The state of a job an answer describes; 0 when it says none.
int jobState(const Answer& answer) {
  ipp_attribute_t* state =
      answer.ipp ? ippFindAttribute(answer.ipp.get(), "job-state", IPP_TAG_ENUM)
                 : nullptr;
  return state != nullptr ? ippGetInteger(state, 0) : 0;
}

/// How long the helper waits before it asks again a print system that it
/// could not reach, or that broke the connection off.
constexpr milliseconds kAskAgain{100};

/// One question while settling: the request that `make` gives, on a
/// connection of its own, asked again on a new one while the print system
/// is out of reach or breaks the connection off (restarted, say), until it
/// answers or has sent nothing for the whole patience. No IPP answer when
/// none came.
Answer settlingQuestion(PrintSystem& system, const std::function<Ipp()>& make,
                        const char* resource) {
  system.settle();
  const auto due = Clock::now() + system.patience();
  for (;;) {
    if (const Http http = system.connect()) {
      Answer answer;
      const Reply reply =
          system.ask([&] { answer = doRequest(http.get(), make(), resource); });
      if (answer.ipp || reply == Reply::kLost) return answer;
    }
    if (system.over() || Clock::now() >= due) return {};
    std::this_thread::sleep_for(kAskAgain);
  }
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
    for (const int job : jobs_) {
      (void)settlingQuestion(
          system_, [&] { return jobRequest(IPP_OP_CANCEL_JOB, *dest_, job); },
          "/jobs/");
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
  /// A copy marked `mark` (this run's own when empty) within the whole
  /// bound of `patience`, or of `whole` when given.
  CopyJob(milliseconds patience, std::string mark,
          std::optional<milliseconds> whole = std::nullopt)
      : system_(patience, whole.value_or(wholeBoundOf(patience))),
        uuid_(mark.empty() ? newJobMark() : std::move(mark)),
        guard_(system_, http_, dest_) {}

  PrinterFault run() {
    for (const auto step :
         {&CopyJob::reach, &CopyJob::findDestination, &CopyJob::create,
          &CopyJob::send, &CopyJob::finish}) {
      if (stopRequested.load()) return PrinterFault::kBreak;
      if (deadline.passed()) return PrinterFault::kTimeout;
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
    if (http_) return PrinterFault::kNone;
    if (stopRequested.load()) return PrinterFault::kBreak;
    return deadline.passed() ? PrinterFault::kTimeout
                             : PrinterFault::kUnavailable;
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
    // The queue's own resource on the print server, for the job's
    // requests: no further question about the destination is needed.
    const std::string uri(option(*dest_, "printer-uri-supported"));
    std::array<char, 32> scheme{};
    std::array<char, 256> user{}, host{}, resource{};
    int port = 0;
    if (uri.empty() ||
        httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme.data(),
                        scheme.size(), user.data(), user.size(), host.data(),
                        host.size(), &port, resource.data(),
                        resource.size()) < HTTP_URI_STATUS_OK) {
      return PrinterFault::kUnavailable;
    }
    resource_ = resource.data();
    return PrinterFault::kNone;
  }

  // A job held until its document is complete, with the options `lp -d
  // DEST` would send (the destination's own), marked as this run's. A hold
  // that the user saved or the queue sets by default is kept for the end.
  PrinterFault create() {
    const std::string_view hold = option(*dest_, "job-hold-until");
    if (!hold.empty() && hold != "no-hold") hold_ = hold;
    cups_option_t* options = nullptr;
    int count = 0;
    for (int i = 0; i < dest_->num_options; ++i) {
      count = cupsAddOption(dest_->options[i].name, dest_->options[i].value,
                            count, &options);
    }
    count = cupsAddOption("job-hold-until", "indefinite", count, &options);
    count = cupsAddOption("job-uuid", uuid_.c_str(), count, &options);
    Ipp request = printerRequest(IPP_OP_CREATE_JOB, *dest_);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name",
                 nullptr, kJobTitle);
    for (const ipp_tag_t group :
         {IPP_TAG_OPERATION, IPP_TAG_JOB, IPP_TAG_SUBSCRIPTION}) {
      cupsEncodeOptions2(request.get(), count, options, group);
    }
    cupsFreeOptions(count, options);
    Answer answer;
    const Reply created = system_.ask([&] {
      answer = doRequest(http_.get(), std::move(request), resource_.c_str());
    });
    ipp_attribute_t* id =
        answer.ipp
            ? ippFindAttribute(answer.ipp.get(), "job-id", IPP_TAG_INTEGER)
            : nullptr;
    if (id != nullptr) job_ = ippGetInteger(id, 0);
    const ipp_status_t status = answer.status;
    // A job id, in whatever answer, is a job to cancel unless accepted.
    if (job_ != 0) guard_.add(job_);
    if (created == Reply::kAnswered &&
        status <= IPP_STATUS_OK_EVENTS_COMPLETE && job_ != 0) {
      return PrinterFault::kNone;
    }
    // Lost, half an answer, a refusal or given up when told to stop: the
    // job may be there all the same. Told to stop, the helper still looks.
    if (job_ == 0) findLostJob();
    if (created == Reply::kStopped) return PrinterFault::kBreak;
    return created == Reply::kLost ? PrinterFault::kTimeout
                                   : PrinterFault::kIoError;
  }

  // No job id came back: the job, if it is there, is the user's one job
  // on the queue that carries this run's mark; it is cancelled. The request
  // may still be on its way to the print server, so the look is repeated
  // until the server can no longer be acting on it: until it has closed the
  // request's connection (told that nothing more comes) and a look after
  // that finds nothing, or, where the connection tells nothing (broken off
  // by a stop), until the time of settling is spent.
  void findLostJob() {
    const int fd = http_ && !system_.brokenOff() ? httpGetFd(http_.get()) : -1;
    // The server is told that nothing more comes, and closes.
    if (fd >= 0 && shutdown(fd, SHUT_WR) != 0) return;
    for (;;) {
      const bool closed = fd >= 0 && closedByServer(fd);
      const std::optional<MarkedJob> job = lookForMarkedJob(false);
      if (job) guard_.add(job->id);
      if (job || closed || system_.over()) return;
      std::this_thread::sleep_for(heartbeatOf(system_.patience()));
    }
  }

  /// Whether the print server has closed the connection on `fd`; what it
  /// still sent there goes unread.
  static bool closedByServer(int fd) {
    std::array<char, 4096> bytes{};
    for (;;) {
      const ssize_t n = recv(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
      if (n > 0) continue;
      if (n == 0) return true;
      if (errno == EINTR) continue;
      return errno != EAGAIN && errno != EWOULDBLOCK;
    }
  }

  /// The job with this run's mark, as the print system tells of it.
  struct MarkedJob {
    int id = 0;
    int state = 0;
  };

  /// One look for the job with this run's mark among the user's jobs not
  /// yet done, or among all of them with `all`; nothing when it is not
  /// there or the print system did not answer.
  std::optional<MarkedJob> lookForMarkedJob(bool all) {
    answeredLook_ = false;
    const Answer jobs = settlingQuestion(
        system_,
        [&] {
          Ipp request = printerRequest(IPP_OP_GET_JOBS, *dest_);
          ippAddBoolean(request.get(), IPP_TAG_OPERATION, "my-jobs", 1);
          if (all) {
            ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                         "which-jobs", nullptr, "all");
          }
          static const char* const kWanted[] = {"job-id", "job-uuid",
                                                "job-state"};
          ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                        "requested-attributes", 3, nullptr, kWanted);
          return request;
        },
        "/");
    if (!jobs.ipp) return std::nullopt;
    // No job at all is an answer too.
    answeredLook_ = jobs.ok() || jobs.status == IPP_STATUS_ERROR_NOT_FOUND;
    // One group of attributes a job, in no set order.
    MarkedJob job;
    bool ours = false;
    std::optional<MarkedJob> found;
    const auto endOfJob = [&] {
      if (ours && job.id != 0) found = job;
      job = {};
      ours = false;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(jobs.ipp.get()); a != nullptr;
         a = ippNextAttribute(jobs.ipp.get())) {
      const char* name = ippGetName(a);
      if (name == nullptr) {
        endOfJob();
      } else if (std::strcmp(name, "job-id") == 0) {
        job.id = ippGetInteger(a, 0);
      } else if (std::strcmp(name, "job-state") == 0) {
        job.state = ippGetInteger(a, 0);
      } else if (std::strcmp(name, "job-uuid") == 0) {
        const char* uuid = ippGetString(a, 0, nullptr);
        ours = uuid != nullptr && uuid_ == uuid;
      }
    }
    endOfJob();
    return found;
  }

 public:
  /// For a program whose helper ended without its answer: what became of
  /// the job with the run's mark. A job still held is cancelled (nothing
  /// then prints); kNone when the job was released, kIoError when nothing
  /// will print, kTimeout when the print system could not tell. The dead
  /// helper's Create-Job may still be on its way to the print server, so a
  /// look that finds nothing is repeated until one finds nothing after the
  /// patience has passed since this run began, within the time of settling.
  PrinterFault settleByMark() {
    const Clock::time_point quietAfter = Clock::now() + system_.patience();
    system_.settle();
    if (reach() != PrinterFault::kNone ||
        findDestination() != PrinterFault::kNone) {
      return PrinterFault::kTimeout;
    }
    http_.reset();
    std::optional<MarkedJob> job;
    for (;;) {
      const bool last = Clock::now() >= quietAfter;
      job = lookForMarkedJob(true);
      if (job || !answeredLook_ || last || system_.over()) break;
      std::this_thread::sleep_for(heartbeatOf(system_.patience()));
    }
    guard_.accepted();  // what is cancelled, is cancelled here
    if (!job) {
      return answeredLook_ ? PrinterFault::kIoError : PrinterFault::kTimeout;
    }
    switch (job->state) {
      case IPP_JSTATE_PENDING:
      case IPP_JSTATE_PROCESSING:
      case IPP_JSTATE_STOPPED:
      case IPP_JSTATE_COMPLETED:
        return PrinterFault::kNone;
      case IPP_JSTATE_HELD:
        break;
      default:
        return PrinterFault::kIoError;
    }
    job_ = job->id;
    const Answer cancelled = askAboutJob(IPP_OP_CANCEL_JOB);
    if (cancelled.ok()) return PrinterFault::kIoError;
    // Refused: released meanwhile, or cancelled; the state tells.
    const int state = jobState(askAboutJob(IPP_OP_GET_JOB_ATTRIBUTES));
    if (state == 0 || state == IPP_JSTATE_HELD) return PrinterFault::kTimeout;
    return state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED
               ? PrinterFault::kIoError
               : PrinterFault::kNone;
  }

 private:
  // The copy, as the job's one document, text/plain, the last one.
  PrinterFault send() {
    Ipp request = jobRequest(IPP_OP_SEND_DOCUMENT, *dest_, job_);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME,
                 "document-name", nullptr, kJobTitle);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE,
                 "document-format", nullptr, CUPS_FORMAT_TEXT);
    ippAddBoolean(request.get(), IPP_TAG_OPERATION, "last-document", 1);
    http_status_t started = HTTP_STATUS_ERROR;
    const Reply opened = system_.ask([&] {
      started = cupsSendRequest(http_.get(), request.get(), resource_.c_str(),
                                CUPS_LENGTH_VARIABLE);
    });
    if (opened != Reply::kAnswered) return faultOf(opened);
    if (started != HTTP_STATUS_CONTINUE) return PrinterFault::kIoError;
    tellProgram(kJobCreated);
    const CopyEnd copied = passCopy(http_.get());
    if (copied == CopyEnd::kBrokenOff || stopRequested.load()) {
      return PrinterFault::kBreak;
    }
    if (copied == CopyEnd::kRefused) return PrinterFault::kIoError;
    ipp_status_t status = IPP_STATUS_OK;
    const Reply taken = system_.ask([&] {
      const Ipp answer(cupsGetResponse(http_.get(), resource_.c_str()));
      status = cupsLastError();
    });
    if (taken != Reply::kAnswered) return faultOf(taken);
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE ? PrinterFault::kNone
                                                   : PrinterFault::kIoError;
  }

  // The complete job released for printing. When the answer is lost, the
  // job's state tells whether the release took; told to stop once the
  // release went out, the helper cancels the job, and a job that is done
  // before the cancel comes was printed.
  PrinterFault finish() {
    releaseBegun.store(true);
    // Told to stop first: the program was told that nothing is released.
    if (stopRequested.load()) return PrinterFault::kBreak;
    if (!hold_.empty()) return keepHold();
    Answer released;
    const Reply reply = system_.ask([&] {
      released = doRequest(
          http_.get(), jobRequest(IPP_OP_RELEASE_JOB, *dest_, job_), "/jobs/");
    });
    // Released is released, also when a stop came meanwhile.
    if (reply != Reply::kLost && released.ok()) return PrinterFault::kNone;
    // Broken off by the deadline while the answer was still coming: the
    // print server took the whole release and answers, too slowly to hear.
    const bool stillAnswering = reply == Reply::kLost && system_.brokenOff();
    http_.reset();
    if (reply == Reply::kStopped) return cancelReleased();
    // Lost, half an answer or a refusal: the job's state tells whether the
    // release took.
    const int state = jobState(askAboutJob(IPP_OP_GET_JOB_ATTRIBUTES));
    if (state == 0) {
      return stillAnswering ? PrinterFault::kNone : PrinterFault::kTimeout;
    }
    if (state == IPP_JSTATE_HELD) {
      return reply == Reply::kLost ? PrinterFault::kTimeout
                                   : PrinterFault::kIoError;
    }
    if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
      return PrinterFault::kIoError;
    }
    return PrinterFault::kNone;  // pending, processing or done: released
  }

  // The whole job is left held as the user or the queue asked: until
  // released by hand for "indefinite" (as it was created), else until the
  // time asked for. Either way the copy is queued whole, as with `lp`.
  PrinterFault keepHold() {
    if (hold_ == "indefinite") return PrinterFault::kNone;
    const Reply reply = system_.ask([&] {
      Ipp request = jobRequest(IPP_OP_SET_JOB_ATTRIBUTES, *dest_, job_);
      ippAddString(request.get(), IPP_TAG_JOB, IPP_TAG_KEYWORD,
                   "job-hold-until", nullptr, hold_.c_str());
      (void)doRequest(http_.get(), std::move(request), "/jobs/");
    });
    // Without the time it is held indefinitely: whole, and held still.
    return reply == Reply::kStopped ? PrinterFault::kBreak
                                    : PrinterFault::kNone;
  }

  // The release went out whole: cancelled, nothing prints; a cancel that
  // is refused or never answered leaves the job's state to tell, and when
  // nothing tells, the release may have been taken: the job may print.
  PrinterFault cancelReleased() {
    const Answer cancelled = askAboutJob(IPP_OP_CANCEL_JOB);
    if (cancelled.ok()) return PrinterFault::kBreak;
    const int state = jobState(askAboutJob(IPP_OP_GET_JOB_ATTRIBUTES));
    if (state == IPP_JSTATE_COMPLETED) return PrinterFault::kNone;
    return state == 0 && !cancelled.ipp ? PrinterFault::kTimeout
                                        : PrinterFault::kBreak;
  }

  Answer askAboutJob(ipp_op_t operation) {
    return settlingQuestion(
        system_, [&] { return jobRequest(operation, *dest_, job_); }, "/jobs/");
  }

  PrintSystem system_;
  Http http_;
  Dest dest_;
  std::string resource_;  ///< the queue's, on the print server
  std::string uuid_;      ///< this run's mark on its job
  std::string hold_;      ///< the hold asked for the job; empty for none
  int job_ = 0;
  bool answeredLook_ = false;  ///< the last look for the mark was answered
  JobGuard guard_;  ///< last, so that it cancels with all the rest still there
};

// The one answer to the program: the job accepted, or the fault. A helper
// told to stop, or whose copy was broken off, answers nobody unless its
// job was printed all the same.
void answerProgram(PrinterFault outcome) {
  if (outcome == PrinterFault::kBreak) return;
  tellProgram(outcome == PrinterFault::kNone ? kJobAccepted
                                             : answerOf(outcome));
}

/// A whole number above zero given as `text`, or nothing.
std::optional<int> positive(std::string_view text) {
  int n = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 0) {
    return std::nullopt;
  }
  return n;
}

}  // namespace
}  // namespace vornek

// The program gives its patience in milliseconds, the descriptor whose end
// is its own end, the run's mark for its job and, for the short run that
// asks the queue about that job, kAskTheQueue.
int main(int argc, char** argv) {
  using vornek::positive;
  // A program that went away is told by a failed write, not by a signal.
  // Fails only for a signal that is none.
  (void)std::signal(SIGPIPE, SIG_IGN);
  // Told to stop, the helper gives up the request at hand and cancels its
  // job: no restart, so a read of the copy is broken off at once.
  struct sigaction stop {};
  stop.sa_handler = vornek::noteStop;
  sigemptyset(&stop.sa_mask);
  if (sigaction(SIGTERM, &stop, nullptr) != 0) return 1;
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  if (sigprocmask(SIG_UNBLOCK, &term, nullptr) != 0) return 1;
  if (argc > 2) {
    const std::optional<int> fd = positive(argv[2]);
    if (!fd || fcntl(*fd, F_GETFD) < 0) return 1;
    vornek::watchProgram(*fd);
  }
  cupsSetPasswordCB2(vornek::noPassword, nullptr);
  std::chrono::milliseconds patience = vornek::kDefaultPatience;
  if (argc > 1) {
    const std::optional<int> ms = positive(argv[1]);
    if (ms && *ms > 0) patience = std::chrono::milliseconds(*ms);
  }
  vornek::beatHeart(vornek::heartbeatOf(patience));
  vornek::keepDeadline(std::max(std::chrono::milliseconds(1), patience / 20));
  // The run's mark, when the program gives it; and whether this is the
  // short run that asks the queue about the job with it.
  std::string mark;
  if (argc > 3 && vornek::isJobMark(argv[3])) mark = argv[3];
  const bool askTheQueue =
      !mark.empty() && argc > 4 && argv[4] == vornek::kAskTheQueue;
  // The short run releases nothing, and its stop says nothing of a release.
  if (askTheQueue) vornek::releaseBegun.store(true);
  vornek::PrinterFault outcome = vornek::PrinterFault::kNone;
  {
    vornek::CopyJob job(patience, mark,
                        askTheQueue
                            ? std::optional(vornek::settleTimeOf(patience))
                            : std::nullopt);
    outcome = askTheQueue ? job.settleByMark() : job.run();
    vornek::answerProgram(outcome);
  }  // the guard cancels here what was not accepted
  return outcome == vornek::PrinterFault::kNone ? 0 : 1;
}
