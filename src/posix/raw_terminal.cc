#include "posix/raw_terminal.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace vornek {

namespace {

// What the signals' handlers share with the terminal, and only that.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> rawActive{false};  // the terminal is in raw mode now
std::atomic<int> rawTerminal{-1};    // the terminal held, to give back
struct termios ownSettings {};       // the terminal's own, to give back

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

}  // namespace

// TCSANOW, as output processing never changes: nothing waits for output
// that may never drain. SIGTTOU is blocked, which lets the settings go back
// even from the background. A terminal that refuses them (hung up) has
// nobody to give them to.
void giveTerminalBack() {
  if (!rawActive.load()) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  const bool blocked = sigprocmask(SIG_BLOCK, &ttou, &old) == 0;
  while (tcsetattr(rawTerminal.load(), TCSANOW, &ownSettings) != 0 &&
         errno == EINTR) {
  }
  rawActive.store(false);
  // The mask it gave back a moment ago: refused by no kernel.
  if (blocked) (void)sigprocmask(SIG_SETMASK, &old, nullptr);
}

void giveTerminalBackInHandler() {
  // Nothing is left to try should it fail.
  if (rawActive.load()) {
    (void)tcsetattr(rawTerminal.load(), TCSANOW, &ownSettings);
  }
}

RawTerminal::~RawTerminal() { release(); }

bool RawTerminal::hold() {
  if (held_) return true;
  if (tcgetattr(fd_, &ownSettings) != 0) return false;
  rawTerminal.store(fd_);
  raw_ = makeRaw(ownSettings);
  held_ = true;
  return true;
}

void RawTerminal::release() {
  held_ = false;
  leave();
}

// One try. From the background the terminal sends SIGTTOU instead, which
// is recorded and makes this fail with EINTR: the caller stops as asked and
// tries again when continued.
bool RawTerminal::enter() {
  rawActive.store(true);
  if (tcsetattr(fd_, TCSANOW, &raw_) != 0) {
    rawActive.store(false);
    return false;
  }
  // Raw mode as the terminal keeps it, to tell a change by someone else;
  // unread, what was asked stands for it.
  struct termios kept {};
  if (tcgetattr(fd_, &kept) == 0) raw_ = kept;
  return true;
}

void RawTerminal::leave() { giveTerminalBack(); }

bool RawTerminal::entered() { return rawActive.load(); }

bool RawTerminal::letSignalKeysThrough() {
  if (!held_) return false;
  // The terminal's signals reach the program only when it is the
  // program's controlling terminal with the program's group in front;
  // elsewhere a Ctrl+C turned into SIGINT would reach somebody else.
  if (tcgetpgrp(fd_) != getpgrp()) return false;
  if ((raw_.c_lflag & ISIG) != 0) return true;
  raw_.c_lflag |= ISIG;
  if (!rawActive.load()) return true;  // entered so when the terminal is back
  if (tcsetattr(fd_, TCSANOW, &raw_) != 0) {
    raw_.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    return false;
  }
  return true;
}

bool RawTerminal::lostWhileStopped() {
  if (!held_) return false;
  if (rawActive.load()) {
    struct termios now {};
    if (tcgetattr(fd_, &now) != 0 || sameSettings(now, raw_)) {
      return false;
    }
  }
  rawActive.store(false);
  return true;
}

std::optional<unsigned char> RawTerminal::suspendKey() const {
  if (!held_ || (ownSettings.c_lflag & ISIG) == 0) return std::nullopt;
  const cc_t key = ownSettings.c_cc[VSUSP];
  if (key == _POSIX_VDISABLE) return std::nullopt;
  return static_cast<unsigned char>(key);
}

}  // namespace vornek
