#ifndef VORNEK_CONSOLE_POSIX_TERMINAL_H_
#define VORNEK_CONSOLE_POSIX_TERMINAL_H_

#include <string>
#include <string_view>

#include "console/devices.h"

namespace vornek {

/// Sets what the whole process needs before a run: a closed screen or
/// printer pipe is reported as a failed write, not a silent death.
void prepareProcess();

/// The screen on standard output, buffered until flushed.
class PosixScreen final : public Screen {
 public:
  /// A screen on standard output.
  PosixScreen();

  // Screen, writing to standard output:
  void put(std::string_view bytes) override;
  void flush() override;
  bool isTerminal() const override { return isTerminal_; }
  bool understandsAnsi() const override { return understandsAnsi_; }
  bool turnsLineFeedIntoCrLf() const override { return turnsLineFeed_; }

 private:
  std::string buffer_;
  bool isTerminal_;
  bool understandsAnsi_;
  bool turnsLineFeed_;
};

/// The keyboard on standard input: a terminal edited in raw mode, a terminal
/// that edits its own lines, or a pipe or file read line by line.
class PosixKeyboard final : public Keyboard {
 public:
  /// A keyboard on standard input; the screen decides whether editing on it
  /// can be shown.
  explicit PosixKeyboard(const Screen& screen);
  PosixKeyboard(const PosixKeyboard&) = delete;  ///< owns the terminal state
  PosixKeyboard& operator=(const PosixKeyboard&) = delete;
  /// Gives the terminal its own settings back if still editing.
  ~PosixKeyboard() override;

  // Keyboard, reading standard input:
  KeyboardMode mode() const override { return mode_; }
  void beginEditing() override;
  void endEditing() override;
  Key readKey(int waitMs) override;
  KeyboardLine readLine() override;
  void discardTypeAhead() override;
  void waitForKey() override;

 private:
  bool fillBuffer();

  KeyboardMode mode_;
  std::string buffer_;
  std::size_t bufferStart_ = 0;
  bool afterCarriageReturn_ = false;  ///< the last line ended with a CR
  bool ended_ = false;
};

}  // namespace vornek

#endif  // VORNEK_CONSOLE_POSIX_TERMINAL_H_
