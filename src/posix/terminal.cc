#include "posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/line_mode.h"
#include "console/run_ended.h"
#include "posix/break_watch.h"
#include "posix/signal_watch.h"

namespace vornek {

namespace {

constexpr char kCtrlC = 0x03;

bool termIsDumb() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

bool outputTurnsLineFeedIntoCrLf(int fd) {
  struct termios settings {};
  if (tcgetattr(fd, &settings) != 0) return false;
  return (settings.c_oflag & OPOST) != 0 && (settings.c_oflag & ONLCR) != 0;
}

bool tryAgainLater(int error) {
  return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until `fd` is ready for `events`, acting on signals meanwhile.
void waitUntilReady(int fd, short events) {
  pollfd p{fd, events, 0};
  pollWatchingSignals({&p, 1}, -1);
}

// Writes all of `bytes`, waiting on a descriptor that a parent made
// non-blocking; false with errno set when the descriptor fails.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      actOnSignals();
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitUntilReady(fd, POLLOUT);
    } else {
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

}  // namespace

PosixScreen::PosixScreen(int fd)
    : fd_(fd),
      isTerminal_(isatty(fd) == 1),
      understandsAnsi_(isTerminal_ && !termIsDumb()),
      turnsLineFeed_(isTerminal_ && outputTurnsLineFeedIntoCrLf(fd)) {}

void PosixScreen::put(std::string_view bytes) { buffer_ += bytes; }

void PosixScreen::flush() {
  const bool written = writeAll(fd_, buffer_);
  const int error = errno;
  buffer_.clear();
  if (!written) {
    // A pipeline's reader that went away, `vornek | head` say, has all it
    // wanted: the run ends quietly, by SIGPIPE as the standard tools end,
    // or with the error status for a parent that ignores the signal.
    if (error == EPIPE) {
      if (!parentIgnoredBrokenPipes()) endByBrokenPipe();
      throw RunEnded{kExitError};
    }
    const std::string why =
        std::string("vornek: cannot write to the screen: ") +
        std::strerror(error) + "\n";
    (void)writeAll(STDERR_FILENO, why);  // the report has no other way out
    throw RunEnded{kExitError};
  }
}

PosixKeyboard::PosixKeyboard(const Screen& screen, int fd)
    : fd_(fd), terminal_(fd) {
  if (isatty(fd_) != 1) {
    mode_ = KeyboardMode::kLines;
  } else if (screen.isTerminal() && !termIsDumb()) {
    mode_ = KeyboardMode::kEditor;
  } else {
    mode_ = KeyboardMode::kCooked;
  }
}

PosixKeyboard::~PosixKeyboard() { PosixKeyboard::releaseTerminal(); }

void PosixKeyboard::holdTerminal() {
  if (holding_ || mode_ == KeyboardMode::kLines) return;
  holding_ = true;
  watch_.emplace(terminal_);
  // A terminal that refuses raw mode edits its own lines.
  if (mode_ == KeyboardMode::kEditor && !enterRawMode()) {
    mode_ = KeyboardMode::kCooked;
  }
}

void PosixKeyboard::releaseTerminal() {
  if (!holding_) return;
  holding_ = false;
  signalKeys_ = false;
  watch_.reset();
}

// Never without every signal caught that could leave the terminal raw.
bool PosixKeyboard::enterRawMode() {
  if (!watch_ || !watch_->catching() || !terminal_.hold()) return false;
  watch_->act();
  return RawTerminal::entered();
}

bool PosixKeyboard::readAvailable(std::size_t most) {
  if (bufferStart_ > 0) {
    buffer_.erase(0, bufferStart_);
    bufferStart_ = 0;
  }
  char chunk[kReadChunk];
  const ssize_t n = read(fd_, chunk, std::min(most, sizeof chunk));
  if (n > 0) {
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
  // A parent may have made the shared descriptor non-blocking: that is no
  // end, only nothing yet.
  if (n < 0 && tryAgainLater(errno)) return false;
  ended_ = true;
  return false;
}

Key PosixKeyboard::readKey(int waitMs) {
  for (;;) {
    if (bufferStart_ < buffer_.size()) {
      const auto byte = static_cast<unsigned char>(buffer_[bufferStart_++]);
      // Raw mode turns the terminal's signal keys off; its suspend key
      // stops the program all the same, as the terminal would.
      if (watch_ && byte == terminal_.suspendKey()) {
        if (watch_->suspend().continued) return {Key::Kind::kContinued, 0};
        continue;
      }
      return {Key::Kind::kByte, byte};
    }
    if (takeBreak()) return {Key::Kind::kBreak, 0};
    if (ended_) return {Key::Kind::kEnd, 0};
    pollfd p{fd_, POLLIN, 0};
    const SignalNews news = pollWatchingSignals({&p, 1}, waitMs);
    if (news.continued) return {Key::Kind::kContinued, 0};
    if (takeBreak()) return {Key::Kind::kBreak, 0};
    if (p.revents != 0) {
      // A byte at a time: keys the run does not come to read stay in the
      // terminal for whatever reads it next, the shell say.
      readAvailable(1);
    } else if (waitMs >= 0) {
      return {Key::Kind::kTimedOut, 0};
    }
  }
}

bool PosixKeyboard::fillBuffer() {
  if (ended_) return false;
  for (;;) {
    if (mode_ == KeyboardMode::kCooked && takeBreak()) {
      broken_ = true;
      return false;
    }
    pollfd p{fd_, POLLIN, 0};
    pollWatchingSignals({&p, 1}, -1);
    if (p.revents == 0) continue;
    if (readAvailable()) return true;
    if (ended_) return false;
  }
}

KeyboardLine PosixKeyboard::readLine() {
  broken_ = false;
  return readLineMode(
      buffer_, bufferStart_, lines_, [this] { return fillBuffer(); }, broken_);
}

void PosixKeyboard::discardTypeAhead() {
  buffer_.clear();
  bufferStart_ = 0;
  if (isatty(fd_) == 1) tcflush(fd_, TCIFLUSH);
}

void PosixKeyboard::waitForKey() {
  if (isatty(fd_) != 1) return;
  // A terminal that edits its own lines is raw for the one key only.
  const bool rawAlready = holding_ && mode_ == KeyboardMode::kEditor;
  if (!rawAlready) enterRawMode();
  for (;;) {
    if (takeBreak()) break;  // Ctrl+C sent as a signal is a key too
    pollfd p{fd_, POLLIN, 0};
    pollWatchingSignals({&p, 1}, -1);
    if (takeBreak() || (p.revents != 0 && (readAvailable(1) || ended_))) break;
  }
  if (bufferStart_ < buffer_.size()) {
    dropRestOfKey(static_cast<unsigned char>(buffer_[bufferStart_]));
  }
  buffer_.clear();
  bufferStart_ = 0;
  if (!rawAlready) terminal_.release();
}

void PosixKeyboard::dropRestOfKey(unsigned char first) {
  // The rest of a key that sends several bytes (an arrow, a character
  // beyond ASCII) must not reach whatever reads the terminal next; the
  // terminal sends such a key in one go, so its bytes are there already
  // or within moments. Keys typed after it are left alone.
  constexpr int kRestOfKeyMs = 20;
  const auto nextByte = [this](unsigned char& next) {
    pollfd p{fd_, POLLIN, 0};
    return waitForDescriptors({&p, 1}, kRestOfKeyMs) > 0 &&
           read(fd_, &next, 1) == 1;
  };
  unsigned char next = 0;
  if (first >= 0xc0) {  // a UTF-8 lead byte: its length says how many follow
    const int more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1;
    for (int i = 0; i < more && nextByte(next); ++i) {
    }
    return;
  }
  if (first != 0x1b) return;
  // An escape sequence ends with its final byte; "[" and "O" open one.
  while (nextByte(next)) {
    const bool final =
        next >= 0x40 && next <= 0x7e && next != '[' && next != 'O';
    if (final) return;
  }
}

WaitOutcome PosixKeyboard::waitOrBreak(std::span<const Waitable> what,
                                       int waitMs) {
  constexpr WaitOutcome kBreak{WaitOutcome::Kind::kBreak, 0};
  if (takeBreak()) return kBreak;
  // From the first printer wait on, Ctrl+C comes as a signal, so that no
  // key is read while the printer is waited on: keys typed meanwhile stay
  // for whatever reads the terminal next. Only a terminal that refuses
  // that has its keys read here, a byte at a time.
  const bool raw = holding_ && mode_ == KeyboardMode::kEditor;
  if (raw && !signalKeys_) signalKeys_ = terminal_.letSignalKeysThrough();
  const bool watchKeys = raw && !signalKeys_ && !ended_;
  std::vector<pollfd> all = pollEntries(what);
  if (watchKeys) all.push_back({fd_, POLLIN, 0});
  pollWatchingSignals(all, waitMs);
  if (takeBreak()) return kBreak;
  if (watchKeys) {
    if (all.back().revents != 0) readAvailable(1);
    if (buffer_.find(kCtrlC, bufferStart_) != std::string::npos) return kBreak;
  }
  return outcomeOf(std::span(all).first(what.size()));
}

}  // namespace vornek
