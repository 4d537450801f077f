#ifndef VORNEK_POSIX_TERMINAL_H_
#define VORNEK_POSIX_TERMINAL_H_

#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "platform/platform.h"
#include "posix/signal_watch.h"
#include "text/line_cutter.h"

namespace vornek {

/// The screen on a descriptor, standard output as a rule, buffered until
/// flushed.
class PosixScreen final : public Screen {
 public:
  /// The screen on descriptor `fd`, which it does not own.
  explicit PosixScreen(int fd);

  // Screen, writing to its descriptor:
  void put(std::string_view bytes) override;
  void flush() override;
  bool isTerminal() const override { return isTerminal_; }
  bool understandsAnsi() const override { return understandsAnsi_; }
  bool turnsLineFeedIntoCrLf() const override { return turnsLineFeed_; }

 private:
  int fd_;
  std::string buffer_;
  bool isTerminal_;
  bool understandsAnsi_;
  bool turnsLineFeed_;
};

/// The keyboard on a descriptor, standard input as a rule: a terminal
/// edited in raw mode, a terminal that edits its own lines, or a pipe or
/// file read line by line. It also watches a printer's waits for Ctrl+C.
class PosixKeyboard final : public Keyboard, public BreakWatch {
 public:
  /// A keyboard on descriptor `fd`, which it does not own; the screen
  /// decides whether editing on it can be shown.
  PosixKeyboard(const Screen& screen, int fd);
  PosixKeyboard(const PosixKeyboard&) = delete;  ///< owns the terminal state
  PosixKeyboard& operator=(const PosixKeyboard&) = delete;
  /// Gives the terminal its own settings back if still held.
  ~PosixKeyboard() override;

  // Keyboard, reading its descriptor:
  KeyboardMode mode() const override { return mode_; }
  void holdTerminal() override;
  void releaseTerminal() override;
  Key readKey(int waitMs) override;
  KeyboardLine readLine() override;
  void discardTypeAhead() override;
  void waitForKey() override;

  /// BreakWatch: Ctrl+C breaks the run off; keys typed during the wait
  /// are left unread.
  WaitOutcome waitOrBreak(std::span<const Waitable> what, int waitMs) override;

 private:
  bool enterRawMode();
  bool fillBuffer();
  static constexpr std::size_t kReadChunk = 4096;
  bool readAvailable(std::size_t most = kReadChunk);
  void dropRestOfKey(unsigned char first);

  int fd_;
  KeyboardMode mode_;
  bool holding_ = false;
  RawTerminal terminal_;
  std::optional<SignalWatch> watch_;  ///< while the terminal is held
  std::string buffer_;
  std::size_t bufferStart_ = 0;
  LineCutter lines_;
  bool ended_ = false;
  bool broken_ = false;
  bool signalKeys_ = false;  ///< Ctrl+C comes as SIGINT, not as a key
};

}  // namespace vornek

#endif  // VORNEK_POSIX_TERMINAL_H_
