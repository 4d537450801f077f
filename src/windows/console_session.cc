#include "windows/console_session.h"

#include <atomic>

namespace vornek {

namespace {

// What the console was at the start. Written before the handler and the
// filter are installed and only read after, so they need no lock.
struct Found {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  HANDLE breakEvent = nullptr;
  LPTOP_LEVEL_EXCEPTION_FILTER earlierFilter = nullptr;
};

Found found;
std::atomic<bool> active{false};
std::atomic<bool> breakHeld{false};
std::atomic<bool> breakCame{false};
std::atomic<bool> endLine{false};

// Enter, pressed and released, as the console's input has it.
void pressEnter() {
  INPUT_RECORD keys[2]{};
  for (int i = 0; i < 2; ++i) {
    keys[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = keys[i].Event.KeyEvent;
    key.bKeyDown = i == 0 ? TRUE : FALSE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = VK_RETURN;
    key.uChar.UnicodeChar = L'\r';
  }
  DWORD written = 0;
  WriteConsoleInputW(found.input, keys, 2, &written);
}

HANDLE consoleHandle(DWORD which, DWORD& mode) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

BOOL WINAPI onControl(DWORD event) {
  if (event == CTRL_C_EVENT && breakHeld.load()) {
    breakCame.store(true);
    SetEvent(found.breakEvent);
    if (endLine.load() && found.input != nullptr) pressEnter();
    return TRUE;
  }
  // Every other end: the console first, then the default action (the
  // process ends).
  ConsoleSession::restore();
  return FALSE;
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* exception) {
  ConsoleSession::restore();
  return found.earlierFilter != nullptr ? found.earlierFilter(exception)
                                        : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

ConsoleSession::ConsoleSession() {
  found.input = consoleHandle(STD_INPUT_HANDLE, found.inputMode);
  found.output = consoleHandle(STD_OUTPUT_HANDLE, found.outputMode);
  found.breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  active.store(true);
  found.earlierFilter = SetUnhandledExceptionFilter(onCrash);
  SetConsoleCtrlHandler(onControl, TRUE);
}

ConsoleSession::~ConsoleSession() {
  restore();
  SetConsoleCtrlHandler(onControl, FALSE);
  SetUnhandledExceptionFilter(found.earlierFilter);
  active.store(false);
  if (found.breakEvent != nullptr) CloseHandle(found.breakEvent);
  found = Found{};
}

HANDLE ConsoleSession::consoleInput() const { return found.input; }
HANDLE ConsoleSession::consoleOutput() const { return found.output; }
DWORD ConsoleSession::inputModeFound() const { return found.inputMode; }
HANDLE ConsoleSession::breakEvent() const { return found.breakEvent; }

void ConsoleSession::holdBreak(bool hold) { breakHeld.store(hold); }

void ConsoleSession::endLineOnBreak(bool end) { endLine.store(end); }

bool ConsoleSession::takeBreak() {
  // The event first: a Ctrl+C that comes in between leaves it set, which
  // only wakes a wait once more.
  ResetEvent(found.breakEvent);
  return breakCame.exchange(false);
}

void ConsoleSession::restore() {
  if (!active.load()) return;
  // Each call is checked by what it leaves: nothing more can be done here
  // when the console refuses its own state back.
  if (found.input != nullptr) SetConsoleMode(found.input, found.inputMode);
  if (found.output != nullptr) SetConsoleMode(found.output, found.outputMode);
}

}  // namespace vornek
