#ifndef VORNEK_WINDOWS_TERMINAL_H_
#define VORNEK_WINDOWS_TERMINAL_H_

#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "text/line_cutter.h"
#include "windows/break_watch.h"
#include "windows/console_output.h"
#include "windows/console_session.h"
#include "windows/key_input.h"
#include "windows/pipe_reader.h"

namespace vornek {

/// The screen on standard output, buffered until flushed: a console, shown
/// through ConsoleOutput, or a pipe or file that gets lines ended by CR LF. It
/// holds the console session, so the console gets its state back when the
/// screen goes.
class WindowsScreen final : public Screen {
 public:
  WindowsScreen();

  // Screen, writing to standard output:
  void put(std::string_view bytes) override;
  void flush() override;
  bool isTerminal() const override { return console_ != nullptr; }
  // ConsoleOutput shows the program's sequences on every console.
  bool understandsAnsi() const override { return console_ != nullptr; }
  // A console takes CR LF as the program writes it at a terminal.
  bool turnsLineFeedIntoCrLf() const override { return false; }

  /// The console session of the run.
  ConsoleSession& session() { return session_; }

 private:
  ConsoleSession session_;
  HANDLE handle_;
  HANDLE console_;
  ConsoleOutput output_;
  std::string buffer_;
};

/// The keyboard on standard input: a console read key by key for the line
/// editor, a console that edits its own lines (when the screen is
/// redirected, or the console refuses key input), or a pipe or file read
/// line by line. It also watches a printer's waits for Ctrl+C, which breaks
/// the run off whatever the input is, while the terminal is held.
class WindowsKeyboard final : public Keyboard, public BreakWatch {
 public:
  /// A keyboard on standard input; the screen decides whether editing on it
  /// can be shown, and its session knows the console.
  explicit WindowsKeyboard(WindowsScreen& screen);
  WindowsKeyboard(const WindowsKeyboard&) = delete;  ///< owns console state
  WindowsKeyboard& operator=(const WindowsKeyboard&) = delete;
  /// Gives the console its input mode back if still editing.
  ~WindowsKeyboard() override;

  // Keyboard, reading standard input:
  KeyboardMode mode() const override { return mode_; }
  void holdTerminal() override;
  void releaseTerminal() override;
  Key readKey(int waitMs) override;
  KeyboardLine readLine() override;
  void discardTypeAhead() override;
  void waitForKey() override;

  /// BreakWatch: while the console is held, keys typed during the wait are
  /// kept as type-ahead and a Ctrl+C among them breaks the run off.
  WaitOutcome waitOrBreak(std::span<const Waitable> what, int waitMs) override;

 private:
  bool readKeyEvent();
  void takeQueuedKeys();
  bool fillBuffer();
  bool readConsoleLine();
  bool setInputMode(DWORD mode);

  ConsoleSession& session_;
  HANDLE handle_;
  HANDLE console_;
  KeyboardMode mode_;
  KeyInput keys_;
  bool holding_ = false;
  std::string buffer_;
  std::size_t bufferStart_ = 0;
  LineCutter lines_;
  std::unique_ptr<PipeReader> pipe_;  ///< standard input, when a pipe
  bool ended_ = false;
  bool broken_ = false;
  bool breakAfterKeys_ = false;  ///< a Ctrl+C came with keys still queued
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_TERMINAL_H_
