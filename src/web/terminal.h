#ifndef VORNEK_WEB_TERMINAL_H_
#define VORNEK_WEB_TERMINAL_H_

#include <string>

#include "console/devices.h"
#include "platform/platform.h"
#include "text/line_cutter.h"

namespace vornek {

/// The terminal widget on the page, or the standard output of Node.js,
/// buffered until flushed.
class WebScreen final : public Screen {
 public:
  WebScreen();

  // Screen, writing to the host:
  void put(std::string_view bytes) override { buffer_ += bytes; }
  void flush() override;
  bool isTerminal() const override { return isTerminal_; }
  bool understandsAnsi() const override { return isTerminal_; }
  /// The widget shows a line feed as a line feed alone, as a terminal in
  /// raw mode does.
  bool turnsLineFeedIntoCrLf() const override { return false; }

 private:
  std::string buffer_;
  bool isTerminal_;
};

/// The keys of the terminal widget, as a terminal in raw mode sends them
/// (so Ctrl+C is a key), edited by the program; or the standard input of
/// Node.js, read line by line. It also watches a printer's waits for
/// Ctrl+C.
class WebKeyboard final : public Keyboard, public BreakWatch {
 public:
  WebKeyboard();

  // Keyboard, reading the host's keys:
  KeyboardMode mode() const override { return mode_; }
  /// The widget is the program's alone: nothing to hold or give back.
  void holdTerminal() override {}
  void releaseTerminal() override {}
  Key readKey(int waitMs) override;
  KeyboardLine readLine() override;
  void discardTypeAhead() override;
  void waitForKey() override;

  /// BreakWatch: nothing on a page is waited on but keys; Ctrl+C typed
  /// meanwhile breaks the run off, other keys stay for the next question.
  WaitOutcome waitOrBreak(std::span<const Waitable> what, int waitMs) override;

 private:
  /// Takes what the host has within `waitMs` into the buffer; false when
  /// nothing came.
  bool fill(int waitMs);

  KeyboardMode mode_;
  std::string buffer_;
  std::size_t bufferStart_ = 0;
  LineCutter lines_;
  bool ended_ = false;
};

}  // namespace vornek

#endif  // VORNEK_WEB_TERMINAL_H_
