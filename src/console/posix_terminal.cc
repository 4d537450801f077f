#include "console/posix_terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/run_ended.h"

namespace vornek {

namespace {

constexpr int kKeyboardFd = STDIN_FILENO;
constexpr int kScreenFd = STDOUT_FILENO;
constexpr std::size_t kReadChunk = 4096;
// A line longer than this is cut; only 255 characters of it count anyway.
constexpr std::size_t kLongestLineKept = 1 << 20;

// The terminal's own settings while the program has it in raw mode; the
// signal handler needs them, so they live outside any object.
struct termios savedTermios;
struct termios rawTermios;
volatile std::sig_atomic_t rawModeActive = 0;
volatile std::sig_atomic_t breakRequested = 0;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
struct sigaction previousActions[sizeof kEndingSignals / sizeof(int)];
struct sigaction previousStop;

extern "C" void restoreAndExit(int signal) {
  if (rawModeActive) tcsetattr(kKeyboardFd, TCSANOW, &savedTermios);
  _exit(128 + signal);
}

// Stopped while editing (SIGTSTP from outside; Ctrl+Z is only a key in raw
// mode): the terminal gets its own settings for the time of the stop, and
// raw mode comes back when the program is continued.
extern "C" void stopWithTerminalRestored(int) {
  const int savedErrno = errno;
  tcsetattr(kKeyboardFd, TCSANOW, &savedTermios);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction mine {};
  sigaction(SIGTSTP, &stop, &mine);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &mine, nullptr);
  tcsetattr(kKeyboardFd, TCSANOW, &rawTermios);
  errno = savedErrno;
}

extern "C" void noteBreak(int) { breakRequested = 1; }

void installEndingHandlers() {
  struct sigaction action {};
  action.sa_handler = restoreAndExit;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &action, &previousActions[i]);
  }
  struct sigaction stop {};
  stop.sa_handler = stopWithTerminalRestored;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &previousStop);
}

void restoreHandlers() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &previousActions[i], nullptr);
  }
  sigaction(SIGTSTP, &previousStop, nullptr);
}

bool termIsDumb() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

bool outputTurnsLineFeedIntoCrLf() {
  struct termios settings {};
  if (tcgetattr(kScreenFd, &settings) != 0) return false;
  return (settings.c_oflag & OPOST) != 0 && (settings.c_oflag & ONLCR) != 0;
}

// Ctrl+C on a terminal that edits its own lines arrives as SIGINT; while a
// line is read it interrupts the read instead of ending the program.
class BreakCatcher {
 public:
  BreakCatcher() {
    breakRequested = 0;
    struct sigaction action {};
    action.sa_handler = noteBreak;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~BreakCatcher() { sigaction(SIGINT, &previous_, nullptr); }
  BreakCatcher(const BreakCatcher&) = delete;
  BreakCatcher& operator=(const BreakCatcher&) = delete;

 private:
  struct sigaction previous_ {};
};

}  // namespace

void prepareProcess() { std::signal(SIGPIPE, SIG_IGN); }

PosixScreen::PosixScreen()
    : isTerminal_(isatty(kScreenFd) == 1),
      understandsAnsi_(isTerminal_ && !termIsDumb()),
      turnsLineFeed_(isTerminal_ && outputTurnsLineFeedIntoCrLf()) {}

void PosixScreen::put(std::string_view bytes) { buffer_ += bytes; }

void PosixScreen::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n =
        write(kScreenFd, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why =
          std::string("vornek: cannot write to the screen: ") +
          std::strerror(errno) + "\n";
      buffer_.clear();
      (void)!write(STDERR_FILENO, why.data(), why.size());
      throw RunEnded{kExitError};
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

PosixKeyboard::PosixKeyboard(const Screen& screen) {
  if (isatty(kKeyboardFd) != 1) {
    mode_ = KeyboardMode::kLines;
  } else if (screen.isTerminal() && !termIsDumb()) {
    mode_ = KeyboardMode::kEditor;
  } else {
    mode_ = KeyboardMode::kCooked;
  }
}

PosixKeyboard::~PosixKeyboard() { PosixKeyboard::endEditing(); }

void PosixKeyboard::beginEditing() {
  if (rawModeActive || isatty(kKeyboardFd) != 1) return;
  if (tcgetattr(kKeyboardFd, &savedTermios) != 0) return;
  struct termios& raw = rawTermios;
  raw = savedTermios;
  // Input: no break signal, no CR to LF, no parity check, no stripping, no
  // flow control. Local: no echo, no line editing, no signal keys. Output
  // processing stays as the user has it.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  installEndingHandlers();
  rawModeActive = 1;
  if (tcsetattr(kKeyboardFd, TCSADRAIN, &raw) != 0) {
    rawModeActive = 0;
    restoreHandlers();
  }
}

void PosixKeyboard::endEditing() {
  if (!rawModeActive) return;
  tcsetattr(kKeyboardFd, TCSADRAIN, &savedTermios);
  rawModeActive = 0;
  restoreHandlers();
}

Key PosixKeyboard::readKey(int waitMs) {
  if (waitMs >= 0) {
    struct pollfd p {
      kKeyboardFd, POLLIN, 0
    };
    int ready = 0;
    do {
      ready = poll(&p, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return {Key::Kind::kTimedOut, 0};
  }
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = read(kKeyboardFd, &byte, 1);
    if (n == 1) return {Key::Kind::kByte, byte};
    if (n < 0 && errno == EINTR) continue;
    return {Key::Kind::kEnd, 0};
  }
}

bool PosixKeyboard::fillBuffer() {
  if (ended_) return false;
  if (bufferStart_ > 0) {
    buffer_.erase(0, bufferStart_);
    bufferStart_ = 0;
  }
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t n = read(kKeyboardFd, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR && !breakRequested) continue;
    if (n == 0 || !(n < 0 && errno == EINTR)) ended_ = true;
    return false;
  }
}

KeyboardLine PosixKeyboard::readLine() {
  std::optional<BreakCatcher> catcher;
  if (mode_ == KeyboardMode::kCooked) catcher.emplace();
  std::string line;
  for (;;) {
    // LF, CR LF and a lone CR each end a line; the LF of a CR LF may come
    // only with the next read.
    if (afterCarriageReturn_ && bufferStart_ < buffer_.size()) {
      if (buffer_[bufferStart_] == '\n') ++bufferStart_;
      afterCarriageReturn_ = false;
    }
    const std::size_t newline = buffer_.find_first_of("\r\n", bufferStart_);
    const std::size_t end =
        newline == std::string::npos ? buffer_.size() : newline;
    if (line.size() < kLongestLineKept) {
      line.append(buffer_, bufferStart_,
                  std::min(end - bufferStart_, kLongestLineKept - line.size()));
    }
    if (newline != std::string::npos) {
      afterCarriageReturn_ = buffer_[newline] == '\r';
      bufferStart_ = newline + 1;
      return {KeyboardLine::Kind::kLine, line};
    }
    bufferStart_ = buffer_.size();
    if (!fillBuffer()) {
      if (breakRequested) return {KeyboardLine::Kind::kBreak, line};
      if (line.empty()) return {KeyboardLine::Kind::kEnd, ""};
      return {KeyboardLine::Kind::kLine, line};  // a last line without LF
    }
  }
}

void PosixKeyboard::discardTypeAhead() {
  buffer_.clear();
  bufferStart_ = 0;
  if (isatty(kKeyboardFd) == 1) tcflush(kKeyboardFd, TCIFLUSH);
}

void PosixKeyboard::waitForKey() {
  if (isatty(kKeyboardFd) != 1) return;
  beginEditing();
  readKey(-1);
  // The rest of a key that sends several bytes (an arrow, say) must not
  // reach whatever reads the terminal next.
  tcflush(kKeyboardFd, TCIFLUSH);
  endEditing();
}

}  // namespace vornek
