#include "posix/posix_signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace vornek {

namespace {

constexpr int kTerminalFd = STDIN_FILENO;
constexpr int kSignalCount = NSIG;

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

// Every signal whose default action ends or stops the process, except
// SIGKILL and SIGSTOP, which cannot be caught, and SIGPIPE and SIGXFSZ,
// which are ignored for the whole run (the program sees the failed write
// instead). SIGCHLD, SIGWINCH and SIGURG are ignored by default and left
// so. The realtime signals end the process by default too: each is kEnd.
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
    {SIGIO,     Action::kEnd},
    {SIGPWR,    Action::kEnd},
    {SIGSTKFLT, Action::kEnd},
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
};
// clang-format on

std::optional<Action> actionOf(int signal) {
  for (const SignalRule& rule : kSignalRules) {
    if (rule.signal == signal) return rule.action;
  }
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return Action::kEnd;
  return std::nullopt;
}

// What the handlers share with the program. The flags are the truth; the
// pipe only wakes up a wait, so a full pipe loses nothing.
static_assert(std::atomic<bool>::is_always_lock_free);
std::array<std::atomic<bool>, kSignalCount> pendingSignals{};
int signalPipe[2] = {-1, -1};
std::atomic<bool> rawActive{false};  // the terminal is in raw mode now
struct termios ownSettings {};       // the terminal's own, to give back
struct termios rawSettings {};       // raw mode as the terminal keeps it

// What only the program's own code touches.
bool brokenPipesIgnoredBefore = false;
bool rawWanted = false;  // the program holds raw mode, also across stops
bool breakPending = false;
std::bitset<kSignalCount> caughtSignals;
std::array<struct sigaction, kSignalCount> previousActions{};
// A fault from a stack overflow has no stack left for its handler.
constexpr std::size_t kFaultStackSize = std::size_t{64} * 1024;
alignas(16) std::array<char, kFaultStackSize> faultStack;

extern "C" void recordSignal(int signal) {
  const int savedErrno = errno;
  pendingSignals[static_cast<std::size_t>(signal)].store(true);
  const auto byte = static_cast<unsigned char>(signal);
  (void)!write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

// Runs with the signal's default action back (SA_RESETHAND) and SIGTTOU
// blocked, so that even from the background the settings go back.
extern "C" void restoreAndEnd(int signal) {
  if (rawActive.load()) tcsetattr(kTerminalFd, TCSANOW, &ownSettings);
  raise(signal);
}

bool sameSettings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

struct termios makeRaw(const struct termios& own) {
  struct termios raw = own;
  // Input: no break signal, no CR to LF, no parity check, no stripping, no
  // flow control. Local: no echo, no line editing, no signal keys. Output
  // processing stays as the user has it.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// TCSANOW, as output processing never changes: nothing waits for output
// that may never drain. SIGTTOU is blocked, which lets the settings go back
// even from the background.
void giveTerminalBack() {
  if (!rawActive.load()) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  while (tcsetattr(kTerminalFd, TCSANOW, &ownSettings) != 0 && errno == EINTR) {
  }
  rawActive.store(false);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// One try. From the background the terminal sends SIGTTOU instead, which
// is recorded and makes this fail with EINTR: the caller stops as asked and
// tries again when continued.
bool takeTerminal() {
  rawActive.store(true);
  if (tcsetattr(kTerminalFd, TCSANOW, &rawSettings) != 0) {
    rawActive.store(false);
    return false;
  }
  tcgetattr(kTerminalFd, &rawSettings);
  return true;
}

bool someoneChangedTheTerminal() {
  struct termios now {};
  if (tcgetattr(kTerminalFd, &now) != 0) return false;
  return !sameSettings(now, rawSettings);
}

// The flags are unsigned because SA_RESETHAND is the sign bit.
void setAction(int signal, void (*handler)(int), unsigned flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = static_cast<int>(flags);
  sigemptyset(&action.sa_mask);
  if ((flags & SA_RESETHAND) != 0) sigaddset(&action.sa_mask, SIGTTOU);
  sigaction(signal, &action, nullptr);
}

[[noreturn]] void endBySignal(int signal) {
  giveTerminalBack();
  setAction(signal, SIG_DFL, 0);
  unblock(signal);
  raise(signal);
  _exit(128 + signal);  // not reached: every such signal ends by default
}

// The default action of the very signal stops the process; in a process
// group that no shell controls it does nothing, as it should.
void stopBySignal(int signal) {
  giveTerminalBack();
  struct sigaction mine {};
  sigaction(signal, nullptr, &mine);
  setAction(signal, SIG_DFL, 0);
  unblock(signal);
  raise(signal);  // stopped here until continued
  sigaction(signal, &mine, nullptr);
}

void drainPipe() {
  if (signalPipe[0] < 0) return;
  unsigned char bytes[256];
  for (;;) {
    const ssize_t n = read(signalPipe[0], bytes, sizeof bytes);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    return;
  }
}

std::bitset<kSignalCount> takePending() {
  std::bitset<kSignalCount> seen;
  for (std::size_t s = 1; s < pendingSignals.size(); ++s) {
    if (pendingSignals[s].exchange(false)) seen.set(s);
  }
  return seen;
}

// One round over the signals recorded so far.
SignalNews actOnce() {
  SignalNews news;
  drainPipe();
  const std::bitset<kSignalCount> seen = takePending();
  std::optional<int> stop;
  for (int s = 1; s < kSignalCount; ++s) {
    if (!seen.test(static_cast<std::size_t>(s))) continue;
    switch (actionOf(s).value_or(Action::kEnd)) {
      case Action::kEnd:
      case Action::kFault:
        endBySignal(s);
      case Action::kBreak:
        breakPending = true;
        break;
      case Action::kStop:
        if (!stop) stop = s;
        break;
      case Action::kContinue:
        // After a SIGSTOP the shell has reset the terminal; a continue
        // that found the terminal as it was needs nothing.
        if (rawWanted && (!rawActive.load() || someoneChangedTheTerminal())) {
          rawActive.store(false);
          news.continued = true;
        }
        break;
    }
  }
  if (stop) {
    stopBySignal(*stop);
    // A real stop ends with SIGCONT, whose handler ran before raise came
    // back; in a group that cannot stop there is none.
    if (pendingSignals[SIGCONT].exchange(false) && rawWanted) {
      news.continued = true;
    }
  }
  return news;
}

}  // namespace

void ignoreBrokenPipes() {
  struct sigaction previous {};
  if (sigaction(SIGPIPE, nullptr, &previous) == 0) {
    brokenPipesIgnoredBefore = previous.sa_handler == SIG_IGN;
  }
  setAction(SIGPIPE, SIG_IGN, 0);
}

bool parentIgnoredBrokenPipes() { return brokenPipesIgnoredBefore; }

void endByBrokenPipe() { endBySignal(SIGPIPE); }

void catchSignals() {
  if (caughtSignals.any()) return;
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    return;
  }
  stack_t alternate{};
  alternate.ss_sp = faultStack.data();
  alternate.ss_size = faultStack.size();
  sigaltstack(&alternate, nullptr);
  for (int s = 1; s < kSignalCount; ++s) {
    const std::optional<Action> action = actionOf(s);
    if (!action) continue;
    struct sigaction& previous = previousActions[static_cast<std::size_t>(s)];
    if (sigaction(s, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // the parent's choice
    if (*action == Action::kFault) {
      setAction(s, restoreAndEnd, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    } else {
      // No SA_RESTART: a signal interrupts a blocking call, so that the
      // program acts on it at once.
      setAction(s, recordSignal, 0);
    }
    caughtSignals.set(static_cast<std::size_t>(s));
  }
}

void releaseSignals() {
  holdRawMode(false);
  for (int s = 1; s < kSignalCount; ++s) {
    if (!caughtSignals.test(static_cast<std::size_t>(s))) continue;
    sigaction(s, &previousActions[static_cast<std::size_t>(s)], nullptr);
  }
  caughtSignals.reset();
  // What came before the earlier actions were back gets them now.
  drainPipe();
  if (std::exchange(breakPending, false)) pendingSignals[SIGINT] = true;
  // SIGTTIN and SIGTTOU only answered the program's own use of the
  // terminal, which is over.
  const std::bitset<kSignalCount> seen = takePending();
  for (int s = 1; s < kSignalCount; ++s) {
    const bool own = s == SIGCONT || s == SIGTTIN || s == SIGTTOU;
    if (seen.test(static_cast<std::size_t>(s)) && !own) raise(s);
  }
}

bool holdRawMode(bool raw) {
  if (!raw) {
    rawWanted = false;
    giveTerminalBack();
    return true;
  }
  if (!rawWanted) {
    if (tcgetattr(kTerminalFd, &ownSettings) != 0) return false;
    rawSettings = makeRaw(ownSettings);
    rawWanted = true;
  }
  actOnSignals();
  return rawActive.load();
}

bool letTerminalSendSignals() {
  if (!rawWanted) return false;
  if ((rawSettings.c_lflag & ISIG) != 0) return true;
  rawSettings.c_lflag |= ISIG;
  if (!rawActive.load()) return true;  // taken so when the terminal is back
  if (tcsetattr(kTerminalFd, TCSANOW, &rawSettings) != 0) {
    rawSettings.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    return false;
  }
  return true;
}

SignalNews actOnSignals() {
  SignalNews news;
  for (;;) {
    const SignalNews round = actOnce();
    news.continued = news.continued || round.continued;
    if (!rawWanted || rawActive.load() || takeTerminal()) return news;
    if (errno != EINTR) {
      rawWanted = false;  // the terminal refuses raw mode (hung up, say)
      return news;
    }
  }
}

SignalNews pollWatchingSignals(std::span<pollfd> fds, int waitMs) {
  std::vector<pollfd> all(fds.begin(), fds.end());
  all.push_back({signalPipe[0], POLLIN, 0});  // ignored while it is -1
  const int ready = poll(all.data(), all.size(), waitMs);
  const int error = ready < 0 ? errno : 0;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (ready >= 0) {
      fds[i].revents = all[i].revents;
    } else {
      // After a failed poll other than an interruption, let the caller's
      // next read or write tell what is wrong.
      fds[i].revents = error == EINTR ? short{0} : fds[i].events;
    }
  }
  if (error == EINTR || (ready > 0 && all.back().revents != 0)) {
    return actOnSignals();
  }
  return {};
}

bool takeBreak() {
  // Also a SIGINT whose byte no wait has seen yet.
  const bool recorded = pendingSignals[SIGINT].exchange(false);
  return std::exchange(breakPending, false) || recorded;
}

}  // namespace vornek
