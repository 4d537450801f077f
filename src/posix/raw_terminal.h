#ifndef VORNEK_POSIX_RAW_TERMINAL_H_
#define VORNEK_POSIX_RAW_TERMINAL_H_

#include <termios.h>

#include <optional>

namespace vornek {

// The terminal's modes: held in raw mode for a whole dialogue and given
// back its own settings at every end, stop and signal (posix/signal_watch.h
// sees to the signals). Process-wide, as the terminal is: one at a time.

/// A terminal, standard input's as a rule, in raw mode or with its own
/// settings.
class RawTerminal {
 public:
  /// The terminal on descriptor `fd`, which it does not own.
  explicit RawTerminal(int fd) : fd_(fd) {}
  /// Gives the terminal its own settings back.
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  /// Holds raw mode from now on, across stops, until released: reads the
  /// terminal's own settings, to give back. False when there are none to
  /// read (standard input is no terminal).
  bool hold();
  /// Leaves raw mode and holds it no longer.
  void release();
  bool held() const { return held_; }
  /// One try at raw mode; false with errno set when the terminal refused
  /// it (EINTR: a SIGTTOU came, from the background).
  bool enter();
  /// Gives the terminal its own settings back, also from the background;
  /// still held, as for a stop.
  void leave();
  /// True when the terminal is in raw mode now.
  static bool entered();
  /// While held, lets the terminal turn Ctrl+C into SIGINT (and its other
  /// signal keys into theirs) instead of passing it on as a key, for the
  /// rest of the hold; true when it does.
  bool letSignalKeysThrough();
  /// After a continue, while held: true when raw mode was left or someone
  /// else set the terminal meanwhile (a shell, after a stop); raw mode then
  /// counts as left, to be entered again.
  bool lostWhileStopped();
  /// While held: the terminal's own suspend key (Ctrl+Z as a rule), when
  /// its own settings turn that key into SIGTSTP.
  std::optional<unsigned char> suspendKey() const;

 private:
  int fd_;
  bool held_ = false;
  struct termios raw_ {};  ///< raw mode as the terminal keeps it
};

/// Gives the terminal held its own settings back, also from the
/// background; nothing when it is not in raw mode.
void giveTerminalBack();
/// The same from a signal's handler, async-signal-safe: one try.
void giveTerminalBackInHandler();

}  // namespace vornek

#endif  // VORNEK_POSIX_RAW_TERMINAL_H_
