#include "posix/print_system_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "install_paths.h"
#include "posix/descriptors.h"
#include "posix/own_executable.h"
#include "posix/printer_write.h"
#include "print_helper/print_protocol.h"

// The environment the helper is started with: the program's own. POSIX
// declares it in no header.
extern char** environ;

namespace vornek {

namespace {

// The helper's full path: `path` itself when absolute, else taken from the
// folder of the program's executable (symbolic links resolved), never
// looked up anywhere else; where the system does not tell that folder, the
// helper's installed place.
bool resolveHelper(const std::string& path, std::string& full) {
  if (!path.empty() && path.front() == '/') {
    full = path;
    return true;
  }
  const std::optional<std::string> self = ownExecutable();
  if (!self) {
    full = kInstalledPrintHelper;
    return true;
  }
  full = *self;
  const std::size_t slash = full.rfind('/');
  if (slash == std::string::npos) return false;
  full.resize(slash + 1);
  full += path;
  return true;
}

// Owns a pair of pipe ends until they are handed over.
struct Pipe {
  Pipe() { (void)openPipe(ends, /*nonBlocking=*/false); }
  ~Pipe() {
    for (int fd : ends) {
      if (fd >= 0) (void)close(fd);  // never used: nothing to lose
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return ends[0] >= 0; }
  int take(int end) {
    return std::exchange(ends[static_cast<std::size_t>(end)], -1);
  }
  std::array<int, 2> ends{};
};

// Spawn settings freed on every path; ok() when every one was taken.
struct SpawnSettings {
  SpawnSettings() {
    actionsMade = posix_spawn_file_actions_init(&actions) == 0;
    attributesMade = posix_spawnattr_init(&attributes) == 0;
    ok = actionsMade && attributesMade;
  }
  ~SpawnSettings() {
    if (actionsMade) posix_spawn_file_actions_destroy(&actions);
    if (attributesMade) posix_spawnattr_destroy(&attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  /// Takes the outcome of one more setting (0: taken).
  void take(int result) { ok = ok && result == 0; }

  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  bool actionsMade = false;
  bool attributesMade = false;
  bool ok = false;
};

/// Where the helper finds its end of the pipe that tells it the program
/// ended: the first descriptor after the standard ones.
constexpr int kLifeFd = 3;

// What the work in the handler of an ending signal needs of the helper,
// set while a HelperStopOnSignal lives.
std::atomic<pid_t> helperToStop{-1};
std::atomic<int> helperAnswers{-1};
std::atomic<long> helperQuietMs{0};
std::atomic<long> helperSettleMs{0};
/// When the whole copy's bound is spent, on PrinterClock.
std::atomic<PrinterClock::rep> helperEnd{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);
static_assert(std::atomic<long>::is_always_lock_free);
static_assert(std::atomic<PrinterClock::rep>::is_always_lock_free);

/// `whole` and `margin` more, unless there is no bound.
std::chrono::milliseconds withMargin(std::chrono::milliseconds whole,
                                     std::chrono::milliseconds margin) {
  return whole == std::chrono::milliseconds::max() ? whole : whole + margin;
}

/// Reads the helper's answers on `answers` until it ends, or with
/// `untilUnreleased` until it says kNothingReleased (true), or `waited` has
/// no patience left (false), each answer renewing it; keeps what it said in
/// `words`. Async-signal-safe: it reads, and waits through unwatched().
bool readUntilEnd(int answers, PrinterWaitTime& waited, HelperWords& words,
                  bool untilUnreleased = false) {
  for (;;) {
    char byte = 0;
    const ssize_t n = read(answers, &byte, 1);
    if (n == 0) return true;
    if (n == 1) {
      waited.renew();
      if (byte == kNothingReleased) {
        words.unreleased = true;
        if (untilUnreleased) return true;
      } else if (byte != kProgress) {
        words.last = byte;
      }
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN ||
        waitForPrinter({answers}, waited, unwatched()) != PrinterFault::kNone) {
      return false;
    }
  }
}

/// How long Ctrl+C waits for the helper's word that nothing of the run
/// can print, or for its end: half its beat, so that "*Break*" shows
/// within the beat.
std::chrono::milliseconds breakWaitOf(PrinterPatience patience) {
  return heartbeatOf(patience.quiet) / 2;
}

/// Kills the helper's group and reaps the helper, not reaped yet, so that
/// its group is still its own. Async-signal-safe.
void killAndReap(pid_t helper) {
  // Fails only for a group that is gone already.
  (void)kill(-helper, SIGKILL);
  while (waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The stop of the helper as stopHelper makes it, from the handler of an
// ending signal that no watch catches: the helper's group told to stop,
// its answers read until it ends (each wait bounded by the patience, all
// of them by the time of settling and the whole copy's bound), the group
// killed and the helper reaped.
void stopHelperInHandler() {
  const pid_t helper = helperToStop.exchange(-1);
  if (helper <= 0) return;
  // Fails only for a group that is gone already.
  (void)kill(-helper, SIGTERM);
  using std::chrono::milliseconds;
  const PrinterClock::duration wholeLeft =
      PrinterClock::duration(helperEnd.load()) -
      PrinterClock::now().time_since_epoch();
  PrinterWaitTime waited(
      {milliseconds(helperQuietMs.load()),
       std::max(milliseconds(0),
                std::min(milliseconds(helperSettleMs.load()),
                         std::chrono::floor<milliseconds>(wholeLeft)))});
  HelperWords words;
  (void)readUntilEnd(helperAnswers.load(), waited, words);
  killAndReap(helper);
}

}  // namespace

HelperStopOnSignal::HelperStopOnSignal(pid_t helper, int answers,
                                       PrinterPatience patience) {
  using std::chrono::milliseconds;
  helperAnswers.store(answers);
  const milliseconds margin = helperMargin(patience.quiet);
  helperQuietMs.store(static_cast<long>((patience.quiet + margin).count()));
  helperSettleMs.store(
      static_cast<long>((settleTimeOf(patience.quiet) + margin).count()));
  // No bound for the whole copy is a day's, to keep the sum in range.
  helperEnd.store(
      (PrinterClock::now() +
       std::min<milliseconds>(patience.whole, std::chrono::hours(24)) + margin)
          .time_since_epoch()
          .count());
  helperToStop.store(helper);
  work_.emplace(nullptr, stopHelperInHandler);
}

HelperStopOnSignal::~HelperStopOnSignal() {
  work_.reset();
  helperToStop.store(-1);
  helperAnswers.store(-1);
}

PrintSystemPrinter::PrintSystemPrinter(std::string helperPath,
                                       BreakWatch& watch,
                                       PrinterPatience patience)
    : helperPath_(std::move(helperPath)),
      watch_(watch),
      patience_(patience),
      waited_({patience.quiet + helperMargin(patience.quiet),
               withMargin(patience.whole, helperMargin(patience.quiet))}) {}

PrintSystemPrinter::~PrintSystemPrinter() { (void)stopHelper(); }

PrinterFault PrintSystemPrinter::start(bool askTheQueue) {
  std::string path;
  if (!resolveHelper(helperPath_, path)) return PrinterFault::kUnavailable;
  Pipe copy;
  Pipe answers;
  Pipe life;  // made last, so that its helper's end is above the others
  if (!copy.ok() || !answers.ok() || !life.ok()) {
    return PrinterFault::kUnavailable;
  }
  SpawnSettings settings;
  settings.take(
      posix_spawn_file_actions_adddup2(&settings.actions, copy.ends[0], 0));
  settings.take(
      posix_spawn_file_actions_adddup2(&settings.actions, answers.ends[1], 1));
  settings.take(posix_spawn_file_actions_addopen(&settings.actions, 2,
                                                 "/dev/null", O_WRONLY, 0));
  settings.take(posix_spawn_file_actions_adddup2(&settings.actions,
                                                 life.ends[0], kLifeFd));
  // A process group of its own, so that keys typed at the terminal reach
  // only the program, and the helper is stopped with all it started.
  sigset_t none;
  sigemptyset(&none);
  settings.take(posix_spawnattr_setsigmask(&settings.attributes, &none));
  settings.take(posix_spawnattr_setpgroup(&settings.attributes, 0));
  settings.take(posix_spawnattr_setflags(
      &settings.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK));
  if (!settings.ok) return PrinterFault::kUnavailable;
  // The helper keeps the program's patience on the print system, each
  // request lost after that much silence, and says that it lives more
  // often than that; the program waits on the helper as long as it lives
  // and works, within the bound of the whole copy.
  std::string quietMs = std::to_string(patience_.quiet.count());
  std::string lifeFd = std::to_string(kLifeFd);
  if (mark_.empty()) mark_ = newJobMark();
  std::string ask(kAskTheQueue);
  std::array<char*, 6> argv = {path.data(),
                               quietMs.data(),
                               lifeFd.data(),
                               mark_.data(),
                               askTheQueue ? ask.data() : nullptr,
                               nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &settings.actions, &settings.attributes,
                  argv.data(), environ) != 0) {
    return PrinterFault::kUnavailable;
  }
  helper_ = pid;
  words_ = {};
  copy_ = copy.take(1);
  answers_ = answers.take(0);
  life_ = life.take(1);
  // Whatever ends the program from now on stops the helper first.
  beforeEnd_.emplace([this] { abandon(); });
  onSignal_.emplace(helper_, answers_, patience_);
  if (!addStatusFlag(copy_, O_NONBLOCK) ||
      !addStatusFlag(answers_, O_NONBLOCK)) {
    return PrinterFault::kIoError;
  }
  return PrinterFault::kNone;
}

PrinterFault PrintSystemPrinter::awaitAnswer(char expected,
                                             PrinterWaitTime& waited) {
  waited.renew();
  for (;;) {
    char byte = 0;
    const ssize_t n = read(answers_, &byte, 1);
    if (n == 1 && byte == kProgress) {
      // The print system answered one request: patience starts again.
      waited.renew();
      continue;
    }
    if (n == 1)
      return byte == expected ? PrinterFault::kNone : faultOfAnswer(byte);
    if (n == 0) return helperGone();
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return PrinterFault::kIoError;
    const PrinterFault fault = waitForPrinter({answers_}, waited, watch_);
    if (fault != PrinterFault::kNone) return fault;
  }
}

// The helper ended without a word: it could not start at all, its job
// broke off, or it was killed. The program does not guess: a short run of
// the helper asks the queue about the job with the run's mark, cancels it
// if it is still held and says whether it was released.
PrinterFault PrintSystemPrinter::helperGone() {
  const PrinterFault nothingPrints =
      jobCreated_ ? PrinterFault::kIoError : PrinterFault::kUnavailable;
  if (askingQueue_) return nothingPrints;
  askingQueue_ = true;
  (void)stopHelper();
  if (start(/*askTheQueue=*/true) != PrinterFault::kNone) {
    (void)stopHelper();
    return nothingPrints;
  }
  const auto margin = helperMargin(patience_.quiet);
  PrinterWaitTime waited(
      {patience_.quiet + margin, settleTimeOf(patience_.quiet) + margin});
  const PrinterFault said = awaitAnswer(kJobAccepted, waited);
  (void)stopHelper();
  if (said == PrinterFault::kNone || said == PrinterFault::kTimeout ||
      said == PrinterFault::kBreak) {
    return said;
  }
  return nothingPrints;
}

PrinterFault PrintSystemPrinter::deliver(std::string_view record) {
  const PrinterWrite written = writeToPrinter(copy_, record, waited_, watch_);
  // When the helper is gone, its last answer, if any, tells why.
  if (written.error == EPIPE) return awaitAnswer('\0', waited_);
  return written.error != 0 ? PrinterFault::kIoError : written.fault;
}

// The helper's work is over, one way or the other; later calls give the
// same outcome. A helper that was given up on may still find its job
// printed: then the copy is.
PrinterFault PrintSystemPrinter::end(PrinterFault outcome) {
  fault_ = outcome;
  done_ = true;
  const char word = stopHelper();
  if (word == kJobAccepted) fault_ = PrinterFault::kNone;
  // Broken off once the release went out, and nothing told whether the
  // print system took it: the job may print, as after a lost answer.
  if (fault_ == PrinterFault::kBreak &&
      word == answerOf(PrinterFault::kTimeout)) {
    fault_ = PrinterFault::kTimeout;
  }
  return fault_;
}

void PrintSystemPrinter::abandon() {
  if (fault_ == PrinterFault::kNone) fault_ = PrinterFault::kBreak;
  done_ = true;
  (void)stopHelper();
}

PrinterFault PrintSystemPrinter::send(std::string_view bytes) {
  if (done_)
    return fault_ != PrinterFault::kNone ? fault_ : PrinterFault::kIoError;
  if (bytes.empty()) return PrinterFault::kNone;
  if (helper_ < 0) {
    const PrinterFault started = start();
    if (started != PrinterFault::kNone) return end(started);
    const PrinterFault created = awaitAnswer(kJobCreated, waited_);
    if (created == PrinterFault::kBreak) return breakOff();
    if (created != PrinterFault::kNone) return end(created);
    jobCreated_ = true;
  }
  const PrinterFault sent = deliver(copyRecord(bytes));
  if (sent == PrinterFault::kBreak) return breakOff();
  if (sent != PrinterFault::kNone) return end(sent);
  return PrinterFault::kNone;
}

PrinterFault PrintSystemPrinter::finish() {
  if (done_) return fault_;
  done_ = true;
  if (helper_ < 0) return PrinterFault::kNone;  // nothing was printed
  PrinterFault fault = deliver(kCopyComplete);
  if (fault == PrinterFault::kNone) {
    // The end of the copy for the helper, whose answer tells how it went.
    (void)close(copy_);
    copy_ = -1;
    fault = awaitAnswer(kJobAccepted, waited_);
  }
  if (fault == PrinterFault::kNone) jobCreated_ = false;  // nothing to cancel
  if (fault == PrinterFault::kBreak) {
    // Ctrl+C once the copy was complete: broken off at once when the
    // helper says that it never released the job; else it may have, and
    // its end tells whether the job prints.
    fault_ = fault;
    (void)letHelperEnd(breakWaitOf(patience_), /*untilUnreleased=*/true);
    if (words_.unreleased) return fault_;
  }
  return end(fault);
}

char PrintSystemPrinter::stopHelper() {
  if (helper_ < 0) return '\0';
  beforeEnd_.reset();
  (void)letHelperEnd(std::nullopt);
  onSignal_.reset();
  killAndReap(helper_);
  // Nothing more goes either way on them: a failed close loses nothing.
  (void)close(answers_);
  answers_ = -1;
  (void)close(life_);
  life_ = -1;
  helper_ = -1;
  return std::exchange(words_.last, '\0');
}

// Ctrl+C before the copy was complete: nothing can have printed. The run
// is broken off at once, the helper told to stop; what it still has to
// cancel it does meanwhile, and the program waits for it at its end.
PrinterFault PrintSystemPrinter::breakOff() {
  fault_ = PrinterFault::kBreak;
  done_ = true;
  // The helper says at once that it never released the job; a helper that
  // ends as soon is let go here.
  if (letHelperEnd(breakWaitOf(patience_), /*untilUnreleased=*/true) &&
      !words_.unreleased) {
    (void)stopHelper();
  }
  return fault_;
}

bool PrintSystemPrinter::letHelperEnd(
    std::optional<PrinterClock::duration> within, bool untilUnreleased) {
  if (helper_ < 0) return true;  // no process group to signal
  if (copy_ >= 0) {
    // A copy that ends without its last record is broken off; the helper
    // cancels its job and ends, the close failed or not.
    (void)close(copy_);
    copy_ = -1;
  }
  // When the program stopped waiting on the helper (no answer in time,
  // Ctrl+C, or the program's end), the helper is told to stop too, so that
  // it cancels whatever it has made of the job rather than leave it on the
  // queue. Signals go to the helper's process group, so that whatever it
  // started stops with it.
  const bool gaveUp =
      fault_ == PrinterFault::kTimeout || fault_ == PrinterFault::kBreak;
  // Fails only for a group that is gone already.
  if (gaveUp) (void)kill(-helper_, SIGTERM);
  // Whatever it answered, the helper may still cancel a job it could not
  // finish; it is let end by itself, each of its requests with the
  // patience it has on the print system, all of it within its time of
  // settling and what is left of the whole copy's bound (progress renews
  // the patience, never these). Its last word tells how its job ended.
  const auto margin = helperMargin(patience_.quiet);
  const auto settle = settleTimeOf(patience_.quiet) + margin;
  PrinterClock::duration bound =
      std::min<PrinterClock::duration>(settle, waited_.wholeLeft());
  if (within) bound = std::min(bound, *within);
  PrinterWaitTime waited({patience_.quiet + margin,
                          std::chrono::ceil<std::chrono::milliseconds>(bound)});
  return readUntilEnd(answers_, waited, words_, untilUnreleased);
}

}  // namespace vornek
