#include "windows/terminal.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/line_mode.h"
#include "console/run_ended.h"

namespace vornek {

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr char kCtrlC = 0x03;
constexpr char kCtrlZ = 0x1a;

// The input mode of a console read key by key: Ctrl+C comes as a key, in
// its place among the others, and keys as key events, not as the sequences
// of a terminal. The rest stays as found: the key events are read whole,
// whatever the line editing and the echo, so a run ended from outside
// leaves the console echoing and editing its lines.
DWORD keyInputMode(DWORD found) {
  return found & ~DWORD{ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT};
}

// The input mode of a console that edits its own lines.
DWORD lineInputMode(DWORD found) {
  return ENABLE_EXTENDED_FLAGS |
         (found & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE)) |
         ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
}

std::string toUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr,
                                         0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length,
                        nullptr, nullptr);
  }
  return narrow;
}

bool writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0) {
      return false;
    }
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// Why a write failed, in the words the program uses on every system.
std::string failureText(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    default:
      return "system error " + std::to_string(error);
  }
}

}  // namespace

WindowsScreen::WindowsScreen()
    : handle_(GetStdHandle(STD_OUTPUT_HANDLE)),
      console_(session_.consoleOutput()),
      output_(console_) {
  if (console_ == nullptr) return;
  // The screen writes UTF-16, so the code pages stay as they are; so does
  // the mode where it is already what the screen needs, and a process
  // ended from outside, which cannot give anything back, leaves the
  // console as it was. A console that refuses the mode shows the screen
  // as it can.
  DWORD mode = 0;
  if (GetConsoleMode(console_, &mode) != 0 &&
      ConsoleOutput::mode(mode) != mode) {
    (void)SetConsoleMode(console_, ConsoleOutput::mode(mode));
  }
}

void WindowsScreen::put(std::string_view bytes) {
  if (console_ != nullptr) {
    buffer_ += bytes;
    return;
  }
  // A pipe or a file holds a Windows text: every line ends with CR LF.
  for (char c : bytes) {
    if (c == '\n') buffer_ += '\r';
    buffer_ += c;
  }
}

void WindowsScreen::flush() {
  if (buffer_.empty()) return;
  const bool written =
      console_ != nullptr ? output_.write(buffer_) : writeAll(handle_, buffer_);
  const DWORD error = GetLastError();
  buffer_.clear();
  if (!written) {
    // A pipeline's reader that went away, `vornek | more` say, has all it
    // wanted: the run ends quietly with the error status.
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
        error == ERROR_PIPE_NOT_CONNECTED) {
      throw RunEnded{kExitError};
    }
    const std::string why =
        "vornek: cannot write to the screen: " + failureText(error) + "\r\n";
    (void)writeAll(GetStdHandle(STD_ERROR_HANDLE), why);
    throw RunEnded{kExitError};
  }
}

WindowsKeyboard::WindowsKeyboard(WindowsScreen& screen)
    : session_(screen.session()),
      handle_(GetStdHandle(STD_INPUT_HANDLE)),
      console_(session_.consoleInput()) {
  if (console_ == nullptr) {
    mode_ = KeyboardMode::kLines;
    if (GetFileType(handle_) == FILE_TYPE_PIPE) {
      pipe_ = std::make_unique<PipeReader>(handle_);
    }
  } else if (screen.isTerminal() && screen.understandsAnsi()) {
    mode_ = KeyboardMode::kEditor;
  } else {
    mode_ = KeyboardMode::kCooked;
  }
}

WindowsKeyboard::~WindowsKeyboard() { WindowsKeyboard::releaseTerminal(); }

bool WindowsKeyboard::setInputMode(DWORD mode) {
  return SetConsoleMode(console_, mode) != 0;
}

void WindowsKeyboard::holdTerminal() {
  if (holding_) return;
  holding_ = true;
  // Ctrl+C at the console breaks the run off whatever the input is.
  session_.holdBreak(true);
  if (mode_ == KeyboardMode::kLines) return;
  const DWORD found = session_.inputModeFound();
  // A console that refuses key input edits its own lines.
  if (mode_ == KeyboardMode::kEditor && !setInputMode(keyInputMode(found))) {
    mode_ = KeyboardMode::kCooked;
  }
  // A console that refuses line editing too is read as it is, line by
  // line, and the answers are shown once taken, as from a pipe.
  if (mode_ == KeyboardMode::kCooked && !setInputMode(lineInputMode(found))) {
    mode_ = KeyboardMode::kLines;
  }
}

void WindowsKeyboard::releaseTerminal() {
  if (!holding_) return;
  holding_ = false;
  if (console_ != nullptr) setInputMode(session_.inputModeFound());
  session_.holdBreak(false);
}

bool WindowsKeyboard::readKeyEvent() {
  if (bufferStart_ > 0) {
    buffer_.erase(0, bufferStart_);
    bufferStart_ = 0;
  }
  INPUT_RECORD record{};
  DWORD got = 0;
  if (ReadConsoleInputW(console_, &record, 1, &got) == 0) {
    ended_ = true;
    return false;
  }
  if (got == 1 && record.EventType == KEY_EVENT) {
    keys_.translate(record.Event.KeyEvent, buffer_);
  }
  return true;
}

void WindowsKeyboard::takeQueuedKeys() {
  DWORD queued = 0;
  while (!ended_ && GetNumberOfConsoleInputEvents(console_, &queued) != 0 &&
         queued > 0) {
    readKeyEvent();
  }
}

Key WindowsKeyboard::readKey(int waitMs) {
  const ULONGLONG deadline =
      GetTickCount64() + static_cast<ULONGLONG>(std::max(waitMs, 0));
  for (;;) {
    if (bufferStart_ < buffer_.size()) {
      return {Key::Kind::kByte,
              static_cast<unsigned char>(buffer_[bufferStart_++])};
    }
    if (std::exchange(breakAfterKeys_, false)) return {Key::Kind::kBreak, 0};
    if (session_.takeBreak()) {
      // Ctrl+C sent as an event overtakes the keys typed before it: they
      // count first.
      takeQueuedKeys();
      breakAfterKeys_ = true;
      continue;
    }
    if (ended_) return {Key::Kind::kEnd, 0};
    int left = -1;
    if (waitMs >= 0) {
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) return {Key::Kind::kTimedOut, 0};
      left = static_cast<int>(deadline - now);
    }
    const HANDLE input[] = {console_};
    const int ready = waitForAny(input, session_.breakEvent(), left);
    if (ready == 0) {
      readKeyEvent();
    } else if (ready == kWaitFailed) {
      ended_ = true;
    }
  }
}

bool WindowsKeyboard::readConsoleLine() {
  wchar_t chunk[kReadChunk];
  DWORD got = 0;
  // From here a Ctrl+C also ends the line being read; one that came before
  // is taken now.
  session_.endLineOnBreak(true);
  if (session_.takeBreak()) {
    session_.endLineOnBreak(false);
    broken_ = true;
    return false;
  }
  const BOOL read = ReadConsoleW(console_, chunk, kReadChunk, &got, nullptr);
  session_.endLineOnBreak(false);
  std::string text = read != 0 ? toUtf8({chunk, got}) : std::string();
  // Ctrl+C ends the read with what was typed so far, and with the Enter
  // that ended the line for it.
  if (session_.takeBreak()) {
    broken_ = true;
    const std::size_t lineEnd = text.find_first_of("\r\n");
    buffer_ += text.substr(0, lineEnd);
    return true;
  }
  if (read == 0) {
    ended_ = true;
    return false;
  }
  // Ctrl+Z at the start of a line is the end of the console's input.
  if (text.empty() || text.front() == kCtrlZ) {
    ended_ = !text.empty();
    return false;
  }
  buffer_ += text;
  return true;
}

bool WindowsKeyboard::fillBuffer() {
  if (ended_ || broken_) return false;
  if (bufferStart_ > 0) {
    buffer_.erase(0, bufferStart_);
    bufferStart_ = 0;
  }
  if (mode_ != KeyboardMode::kLines) {
    while (!readConsoleLine()) {
      if (broken_ || ended_) return false;
    }
    return true;
  }
  // A Ctrl+C that came before is taken now; one that comes while a pipe is
  // waited on ends the wait.
  if (session_.takeBreak()) {
    broken_ = true;
    return false;
  }
  if (pipe_) {
    for (;;) {
      switch (pipe_->read(buffer_, session_.breakEvent())) {
        case PipeReader::Outcome::kRead:
          return true;
        case PipeReader::Outcome::kEnd:
          ended_ = true;  // the pipe's writer is gone
          return false;
        case PipeReader::Outcome::kInterrupted:
          if (session_.takeBreak()) {
            broken_ = true;
            return false;
          }
          break;  // the event of a Ctrl+C taken already
      }
    }
  }
  char chunk[kReadChunk];
  DWORD got = 0;
  if (ReadFile(handle_, chunk, kReadChunk, &got, nullptr) == 0 || got == 0) {
    ended_ = true;  // the end of a file
    return false;
  }
  buffer_.append(chunk, got);
  return true;
}

KeyboardLine WindowsKeyboard::readLine() {
  broken_ = false;
  return readLineMode(
      buffer_, bufferStart_, lines_, [this] { return fillBuffer(); }, broken_);
}

void WindowsKeyboard::discardTypeAhead() {
  // A console that refuses to drop its input has it read and dropped.
  if (console_ != nullptr && FlushConsoleInputBuffer(console_) == 0) {
    takeQueuedKeys();
  }
  buffer_.clear();
  bufferStart_ = 0;
}

void WindowsKeyboard::waitForKey() {
  if (console_ == nullptr) return;
  // A console that edits its own lines takes keys for the one key only.
  const bool keysAlready = holding_ && mode_ == KeyboardMode::kEditor;
  if (!keysAlready) setInputMode(keyInputMode(session_.inputModeFound()));
  bool pressed = false;
  while (!pressed && !session_.takeBreak()) {
    const HANDLE input[] = {console_};
    const int ready = waitForAny(input, session_.breakEvent(), -1);
    if (ready == kWaitFailed) break;
    if (ready != 0) continue;
    INPUT_RECORD record{};
    DWORD got = 0;
    if (ReadConsoleInputW(console_, &record, 1, &got) == 0) break;
    pressed = got == 1 && record.EventType == KEY_EVENT &&
              KeyInput::isKeyPress(record.Event.KeyEvent);
  }
  buffer_.clear();
  bufferStart_ = 0;
  if (!keysAlready) {
    setInputMode(holding_ ? lineInputMode(session_.inputModeFound())
                          : session_.inputModeFound());
  }
}

WaitOutcome WindowsKeyboard::waitOrBreak(std::span<const Waitable> what,
                                         int waitMs) {
  if (session_.takeBreak()) return {WaitOutcome::Kind::kBreak, 0};
  const bool watchKeys = holding_ && mode_ == KeyboardMode::kEditor && !ended_;
  const std::vector<HANDLE> handles = handlesOf(what);
  std::vector<HANDLE> all = handles;
  if (watchKeys) all.push_back(console_);
  const int ready = waitForAny(all, session_.breakEvent(), waitMs);
  if (session_.takeBreak()) return {WaitOutcome::Kind::kBreak, 0};
  if (ready >= 0 && static_cast<std::size_t>(ready) < handles.size()) {
    return {WaitOutcome::Kind::kReady, static_cast<std::size_t>(ready)};
  }
  if (watchKeys && static_cast<std::size_t>(ready) == handles.size()) {
    readKeyEvent();
    if (buffer_.find(kCtrlC, bufferStart_) != std::string::npos) {
      return {WaitOutcome::Kind::kBreak, 0};
    }
  }
  return {};
}

}  // namespace vornek
