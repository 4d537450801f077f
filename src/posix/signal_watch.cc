#include "posix/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "posix/break_watch.h"
#include "posix/descriptors.h"

namespace vornek {

namespace {

/// What the program does with a signal it catches.
enum class Action {
  kEnd,       ///< give the terminal back, then end by the signal
  kBreak,     ///< Ctrl+C: the run is broken off where it waits
  kStop,      ///< give the terminal back, stop, take it again on continuing
  kContinue,  ///< take the terminal again if someone else changed it
  kFault,     ///< a fault of the program: restored in the handler itself
};

struct SignalRule {
  int signal;
  Action action;
};

// Every signal whose default action ends or stops the process, of those
// the system defines, except SIGKILL and SIGSTOP, which cannot be caught,
// and SIGPIPE and SIGXFSZ, which are ignored for the whole run (the program
// sees the failed write instead). SIGCHLD, SIGWINCH and SIGURG are ignored
// by default and left so, and so are SIGIO and SIGINFO on the BSDs and
// macOS. The real-time signals end the process by default too: each is
// kEnd (realTimeSignals below).
// clang-format off
constexpr SignalRule kSignalRules[] = {
    {SIGHUP,    Action::kEnd},
    {SIGQUIT,   Action::kEnd},
    {SIGTERM,   Action::kEnd},
    {SIGUSR1,   Action::kEnd},
    {SIGUSR2,   Action::kEnd},
    {SIGALRM,   Action::kEnd},
    {SIGVTALRM, Action::kEnd},
    {SIGPROF,   Action::kEnd},
    {SIGXCPU,   Action::kEnd},
#if defined(__linux__)
    {SIGIO,     Action::kEnd},  // SIGPOLL too
    {SIGPWR,    Action::kEnd},
    {SIGSTKFLT, Action::kEnd},
#endif
    {SIGINT,    Action::kBreak},
    {SIGTSTP,   Action::kStop},
    {SIGTTIN,   Action::kStop},  // reading the terminal from the background
    {SIGTTOU,   Action::kStop},  // setting the terminal from the background
    {SIGCONT,   Action::kContinue},
    // Synchronous when the program itself faults; recording them would
    // return to the faulting instruction, so their handler restores.
    {SIGSEGV,   Action::kFault},
    {SIGBUS,    Action::kFault},
    {SIGFPE,    Action::kFault},
    {SIGILL,    Action::kFault},
    {SIGABRT,   Action::kFault},
    {SIGTRAP,   Action::kFault},
    {SIGSYS,    Action::kFault},
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || \
    defined(__OpenBSD__) || defined(__DragonFly__)
    {SIGEMT,    Action::kFault},  // an emulator trap: a core, as the faults
#endif
};
// clang-format on

/// The real-time signals, first to last; none where the system has none.
struct SignalRange {
  int first = 0;
  int last = -1;
};

// Real-time signals are an option of POSIX: Linux and FreeBSD have them,
// macOS and OpenBSD do not. Linux's C libraries tell their range only when
// the program runs (they keep some for themselves), below NSIG; FreeBSD's
// lies beyond its NSIG (65 to 126).
#if defined(SIGRTMIN) && defined(SIGRTMAX)
SignalRange realTimeSignals() { return {SIGRTMIN, SIGRTMAX}; }
#else
SignalRange realTimeSignals() { return {}; }
#endif

#if defined(__linux__)
constexpr int kLargestRealTimeSignal = NSIG - 1;
#elif defined(SIGRTMAX)
constexpr int kLargestRealTimeSignal = SIGRTMAX;
#else
constexpr int kLargestRealTimeSignal = 0;
#endif

/// One more than the largest signal the program may catch: the size of
/// its tables.
constexpr int kSignalCount = [] {
  int largest = kLargestRealTimeSignal;
  for (const SignalRule& rule : kSignalRules) {
    largest = std::max(largest, rule.signal);
  }
  return largest + 1;
}();

std::optional<Action> actionOf(int signal) {
  for (const SignalRule& rule : kSignalRules) {
    if (rule.signal == signal) return rule.action;
  }
  const SignalRange realTime = realTimeSignals();
  if (signal >= realTime.first && signal <= realTime.last) return Action::kEnd;
  return std::nullopt;
}

// What the handlers share with the program, and only that. The flags are
// the truth; the pipe only wakes up a wait, so a full pipe loses nothing.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
std::array<std::atomic<bool>, kSignalCount> pendingSignals{};
std::atomic<int> wakeUpPipe{-1};  // the write end; -1: none
// The one watch installed, for the waits of the screen and the keyboard.
SignalWatch* installedWatch = nullptr;
// The work to do before an end by a signal, latest first.
BeforeSignalEnd* latestBeforeEnd = nullptr;
// The async-signal-safe work of the latest BeforeSignalEnd that has one,
// for the handler of an ending signal that no watch catches.
std::atomic<void (*)()> workInHandler{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free);
// The signals caught for that work in place of their default action.
std::vector<int> caughtForWork;
// The parent had SIGPIPE ignored when the program started.
bool brokenPipesIgnoredBefore = false;

// A fault from a stack overflow has no stack left for its handler.
constexpr std::size_t kFaultStackSize = std::size_t{64} * 1024;
// Without a wake-up pipe a signal that comes just before a wait is seen
// within this long.
constexpr int kWaitWithoutWakeUpMs = 20;

extern "C" void recordSignal(int signal) {
  const int savedErrno = errno;
  pendingSignals[static_cast<std::size_t>(signal)].store(true);
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe wakes the wait already; without one the wait looks often.
  (void)!write(wakeUpPipe.load(), &byte, 1);
  errno = savedErrno;
}

// Runs with the signal's default action back (SA_RESETHAND) and SIGTTOU
// blocked, so that even from the background the settings go back.
// Nothing is left to try should raise fail.
extern "C" void restoreAndEnd(int signal) {
  giveTerminalBackInHandler();
  (void)raise(signal);
}

// Fails only for a signal that is none, which the rules never name.
void unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The flags are unsigned because SA_RESETHAND is the sign bit.
bool setAction(int signal, void (*handler)(int), unsigned flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = static_cast<int>(flags);
  sigemptyset(&action.sa_mask);
  if ((flags & SA_RESETHAND) != 0) sigaddset(&action.sa_mask, SIGTTOU);
  return sigaction(signal, &action, nullptr) == 0;
}

// Ends the process by the signal's default action, or, should that not be
// set, with the status a shell gives an end by that signal.
[[noreturn]] void endBySignal(int signal) {
  if (setAction(signal, SIG_DFL, 0)) {
    unblock(signal);
    (void)raise(signal);  // a signal that is none is never asked for
  }
  _exit(128 + signal);  // not reached when raised: each such signal ends
}

// Where no watch catches the signal: the work before the end, then the end.
extern "C" void workThenEnd(int signal) {
  if (void (*work)() = workInHandler.exchange(nullptr)) work();
  endBySignal(signal);
}

// Each signal whose default action ends the program, those of Ctrl+C and
// the real-time ones among them, that has its default action now gets
// workThenEnd, which a further one waits for.
void catchForWork() {
  struct sigaction action {};
  action.sa_handler = workThenEnd;
  sigemptyset(&action.sa_mask);
  const auto ends = [](int s) {
    const std::optional<Action> a = actionOf(s);
    return a == Action::kEnd || a == Action::kBreak;
  };
  for (int s = 1; s < kSignalCount; ++s) {
    if (ends(s)) sigaddset(&action.sa_mask, s);
  }
  for (int s = 1; s < kSignalCount; ++s) {
    struct sigaction now {};
    if (!ends(s) || sigaction(s, nullptr, &now) != 0) continue;
    const bool byDefault =
        (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL;
    if (byDefault && sigaction(s, &action, nullptr) == 0) {
      caughtForWork.push_back(s);
    }
  }
}

// The default action back where workThenEnd still is; a watch made
// meanwhile has its own and gives workThenEnd back at its end, which then
// finds no work and only ends.
void releaseForWork() {
  for (const int s : caughtForWork) {
    struct sigaction now {};
    if (sigaction(s, nullptr, &now) == 0 && now.sa_handler == workThenEnd) {
      // Fails only for a signal that is none.
      (void)setAction(s, SIG_DFL, 0);
    }
  }
  caughtForWork.clear();
}

// The default action of the very signal stops the process; in a process
// group that no shell controls it does nothing, as it should.
void stopBySignal(int signal) {
  struct sigaction mine {};
  if (sigaction(signal, nullptr, &mine) != 0) return;
  if (!setAction(signal, SIG_DFL, 0)) return;
  unblock(signal);
  (void)raise(signal);  // stopped here until continued
  // As it was a moment ago: the kernel refuses no action that it gave.
  (void)sigaction(signal, &mine, nullptr);
}

bool anyPending() {
  return std::any_of(pendingSignals.begin(), pendingSignals.end(),
                     [](const std::atomic<bool>& p) { return p.load(); });
}

std::bitset<kSignalCount> takePending() {
  std::bitset<kSignalCount> seen;
  for (std::size_t s = 1; s < pendingSignals.size(); ++s) {
    if (pendingSignals[s].exchange(false)) seen.set(s);
  }
  return seen;
}

void drain(int wakeUp) {
  if (wakeUp < 0) return;
  unsigned char bytes[256];
  for (;;) {
    const ssize_t n = read(wakeUp, bytes, sizeof bytes);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    return;
  }
}

// A wait (waitForDescriptors) on `fds` and the wake-up pipe, added as their
// last; without a pipe, in short rounds that look at the recorded signals
// between them, the last entry standing for the pipe. The result is poll's.
int pollOrWakeUp(std::vector<pollfd>& fds, int wakeUp, int waitMs) {
  fds.push_back({wakeUp, POLLIN, 0});
  if (wakeUp >= 0) return waitForDescriptors(fds, waitMs);
  using std::chrono::steady_clock;
  const auto until =
      steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  for (;;) {
    int round = kWaitWithoutWakeUpMs;
    if (waitMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - steady_clock::now());
      round = static_cast<int>(
          std::clamp<std::int64_t>(left.count(), 0, kWaitWithoutWakeUpMs));
    }
    const int ready = waitForDescriptors(fds, round);
    if (ready >= 0 && anyPending()) {
      fds.back().revents = POLLIN;
      return ready + 1;
    }
    if (ready != 0) return ready;
    if (waitMs >= 0 && steady_clock::now() >= until) return 0;
  }
}

// The revents of a poll of `all`, whose first entries are `fds`, back in
// `fds`. After a failed poll other than an interruption, the caller's next
// read or write tells what is wrong.
void giveRevents(std::span<pollfd> fds, const std::vector<pollfd>& all,
                 int ready, int error) {
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (ready >= 0) {
      fds[i].revents = all[i].revents;
    } else {
      fds[i].revents = error == EINTR ? short{0} : fds[i].events;
    }
  }
}

}  // namespace

void ignoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction previous {};
  if (sigaction(SIGPIPE, &ignore, &previous) == 0) {
    brokenPipesIgnoredBefore = previous.sa_handler == SIG_IGN;
  }
  // Fails only for a signal that is none.
  (void)sigaction(SIGXFSZ, &ignore, nullptr);
}

bool parentIgnoredBrokenPipes() { return brokenPipesIgnoredBefore; }

void endByBrokenPipe() {
  giveTerminalBack();
  BeforeSignalEnd::runAll();
  endBySignal(SIGPIPE);
}

BeforeSignalEnd::BeforeSignalEnd(std::function<void()> work,
                                 void (*inHandler)())
    : work_(std::move(work)), inHandler_(inHandler), earlier_(latestBeforeEnd) {
  latestBeforeEnd = this;
  if (inHandler_ == nullptr) return;
  earlierInHandler_ = workInHandler.exchange(inHandler_);
  if (earlierInHandler_ == nullptr) catchForWork();
}

BeforeSignalEnd::~BeforeSignalEnd() {
  if (inHandler_ != nullptr) {
    workInHandler.store(earlierInHandler_);
    if (earlierInHandler_ == nullptr) releaseForWork();
  }
  for (BeforeSignalEnd** at = &latestBeforeEnd; *at != nullptr;
       at = &(*at)->earlier_) {
    if (*at == this) {
      *at = earlier_;
      return;
    }
  }
}

void BeforeSignalEnd::runAll() {
  while (latestBeforeEnd != nullptr) {
    BeforeSignalEnd* next = latestBeforeEnd;
    latestBeforeEnd = next->earlier_;
    next->earlier_ = nullptr;
    // Taken out of the list first: the work may end its own owner.
    const std::function<void()> work = std::move(next->work_);
    if (work) work();
  }
}

// The wake-up pipe comes first: a handler without it could not wake a
// wait. Without a free descriptor for it the handlers are installed all
// the same and the waits look at the recorded signals every few
// milliseconds, so that a signal still gives the terminal back.
SignalWatch::SignalWatch(RawTerminal& terminal)
    : terminal_(terminal),
      caught_(static_cast<std::size_t>(kSignalCount)),
      previous_(static_cast<std::size_t>(kSignalCount)) {
  std::array<int, 2> ends{};
  if (openPipe(ends, /*nonBlocking=*/true)) {
    wakeUp_ = ends[0];
    wakeUpPipe.store(ends[1]);
  }
  install();
  if (installedWatch == nullptr) installedWatch = this;
}

SignalWatch::~SignalWatch() {
  terminal_.release();
  restore();
  if (installedWatch == this) installedWatch = nullptr;
  drain(wakeUp_);
  const int writeEnd = wakeUpPipe.exchange(-1);
  // The handlers' pipe carried only wake-ups: a failed close loses none.
  if (writeEnd >= 0) (void)close(writeEnd);
  if (wakeUp_ >= 0) (void)close(wakeUp_);
  // What came before the earlier actions were back gets them now. SIGTTIN
  // and SIGTTOU only answered the program's own use of the terminal, which
  // is over.
  if (std::exchange(breakPending_, false)) pendingSignals[SIGINT] = true;
  const std::bitset<kSignalCount> seen = takePending();
  for (int s = 1; s < kSignalCount; ++s) {
    const bool own = s == SIGCONT || s == SIGTTIN || s == SIGTTOU;
    // Each a signal that came: raise refuses none.
    if (seen.test(static_cast<std::size_t>(s)) && !own) (void)raise(s);
  }
}

void SignalWatch::install() {
  faultStack_ = std::make_unique<char[]>(kFaultStackSize);
  stack_t alternate{};
  alternate.ss_sp = faultStack_.get();
  alternate.ss_size = kFaultStackSize;
  stackSet_ = sigaltstack(&alternate, &previousStack_) == 0;
  // Without a stack of their own the fault handlers run on the program's:
  // all faults but a stack overflow still give the terminal back.
  const unsigned onStack = stackSet_ ? SA_ONSTACK : 0u;
  // A system whose real-time signals reach beyond the tables would end the
  // program by one of them with the terminal raw.
  if (realTimeSignals().last >= kSignalCount) catching_ = false;
  for (int s = 1; s < kSignalCount; ++s) {
    const std::optional<Action> action = actionOf(s);
    if (!action) continue;
    struct sigaction& previous = previous_[static_cast<std::size_t>(s)];
    if (sigaction(s, nullptr, &previous) != 0) {
      catching_ = false;
      continue;
    }
    if (previous.sa_handler == SIG_IGN) continue;  // the parent's choice
    // No SA_RESTART for those recorded: a signal interrupts a blocking
    // call, so that the program acts on it at once.
    const bool set =
        *action == Action::kFault
            ? setAction(s, restoreAndEnd, SA_RESETHAND | SA_NODEFER | onStack)
            : setAction(s, recordSignal, 0);
    if (set) {
      caught_[static_cast<std::size_t>(s)] = true;
    } else {
      catching_ = false;
    }
  }
}

// Every earlier action and the earlier signal stack come back; the kernel
// refuses none that it gave.
void SignalWatch::restore() {
  for (int s = 1; s < kSignalCount; ++s) {
    if (!caught_[static_cast<std::size_t>(s)]) continue;
    (void)sigaction(s, &previous_[static_cast<std::size_t>(s)], nullptr);
  }
  std::fill(caught_.begin(), caught_.end(), false);
  if (stackSet_) (void)sigaltstack(&previousStack_, nullptr);
  stackSet_ = false;
}

// One round over the signals recorded so far.
SignalNews SignalWatch::actOnce() {
  SignalNews news;
  drain(wakeUp_);
  const std::bitset<kSignalCount> seen = takePending();
  std::optional<int> stop;
  for (int s = 1; s < kSignalCount; ++s) {
    if (!seen.test(static_cast<std::size_t>(s))) continue;
    switch (actionOf(s).value_or(Action::kEnd)) {
      case Action::kEnd:
      case Action::kFault:
        terminal_.leave();
        BeforeSignalEnd::runAll();
        endBySignal(s);
      case Action::kBreak:
        breakPending_ = true;
        break;
      case Action::kStop:
        if (!stop) stop = s;
        break;
      case Action::kContinue:
        // After a SIGSTOP the shell has reset the terminal; a continue
        // that found the terminal as it was needs nothing.
        if (terminal_.lostWhileStopped()) news.continued = true;
        break;
    }
  }
  if (stop) {
    terminal_.leave();
    stopBySignal(*stop);
    // A real stop ends with SIGCONT, whose handler ran before raise came
    // back; in a group that cannot stop there is none.
    if (pendingSignals[SIGCONT].exchange(false) && terminal_.held()) {
      news.continued = true;
    }
  }
  return news;
}

SignalNews SignalWatch::act() {
  SignalNews news;
  for (;;) {
    const SignalNews round = actOnce();
    news.continued = news.continued || round.continued;
    if (!terminal_.held() || RawTerminal::entered() || terminal_.enter()) {
      return news;
    }
    if (errno != EINTR) {
      terminal_.release();  // the terminal refuses raw mode (hung up, say)
      return news;
    }
  }
}

SignalNews SignalWatch::poll(std::span<pollfd> fds, int waitMs) {
  std::vector<pollfd> all(fds.begin(), fds.end());
  const int ready = pollOrWakeUp(all, wakeUp_, waitMs);
  const int error = ready < 0 ? errno : 0;
  giveRevents(fds, all, ready, error);
  if (error == EINTR || (ready > 0 && all.back().revents != 0)) return act();
  return {};
}

bool SignalWatch::takeBreak() {
  // Also a SIGINT whose byte no wait has seen yet.
  const bool recorded = pendingSignals[SIGINT].exchange(false);
  return std::exchange(breakPending_, false) || recorded;
}

// The terminal sends the signal to its foreground process group, which
// is the program's while the program reads it; to the program itself the
// signal comes before kill returns. A parent that ignores SIGTSTP, or a
// group that cannot stop, leaves the program going, as the terminal would.
SignalNews SignalWatch::suspend() {
  if (kill(0, SIGTSTP) != 0) return {};
  return act();
}

SignalNews actOnSignals() {
  return installedWatch != nullptr ? installedWatch->act() : SignalNews{};
}

SignalNews pollWatchingSignals(std::span<pollfd> fds, int waitMs) {
  if (installedWatch != nullptr) return installedWatch->poll(fds, waitMs);
  // The same poll as with a watch, the wake-up's place empty, so that one
  // the system refuses (more entries than open descriptors allowed) is met
  // alike.
  std::vector<pollfd> all(fds.begin(), fds.end());
  all.push_back({-1, 0, 0});
  const int ready = waitForDescriptors(all, waitMs);
  giveRevents(fds, all, ready, ready < 0 ? errno : 0);
  return {};
}

bool takeBreak() {
  return installedWatch != nullptr && installedWatch->takeBreak();
}

}  // namespace vornek
