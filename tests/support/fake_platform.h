#ifndef VORNEK_TESTS_SUPPORT_FAKE_PLATFORM_H_
#define VORNEK_TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/devices.h"
#include "support/screen_model.h"
#include "support/scripted_random.h"

namespace vornek::testing {

/// A screen that records every byte, as a terminal or as a file.
struct RecordingScreen : Screen {
  explicit RecordingScreen(bool isTty = false) : terminal(isTty) {}
  void put(std::string_view bytes) override { pending += bytes; }
  void flush() override {
    written += pending;
    pending.clear();
    ++flushes;
  }
  bool isTerminal() const override { return terminal; }
  bool understandsAnsi() const override { return terminal; }
  bool turnsLineFeedIntoCrLf() const override { return lineFeedReturns; }

  bool terminal;
  bool lineFeedReturns = false;  ///< output processing makes LF into CR LF
  std::string pending;           ///< put but not yet flushed
  std::string written;           ///< flushed
  int flushes = 0;
};

/// A keyboard that plays back scripted lines or key bytes.
struct ScriptedKeyboard : Keyboard {
  KeyboardMode mode() const override { return keyboardMode; }
  void holdTerminal() override { ++holds; }
  void releaseTerminal() override { --holds; }
  Key readKey(int waitMs) override {
    while (!events.empty()) {
      const Key key = events.front();
      events.pop_front();
      // A pause: a wait with a limit ends in it, one without sits it out.
      if (key.kind == Key::Kind::kTimedOut && waitMs < 0) continue;
      if (key.kind == Key::Kind::kContinued && screen != nullptr) {
        screen->written += screen->pending + shellLines;
        screen->pending.clear();
      }
      return key;
    }
    if (keys.empty()) return {Key::Kind::kEnd, 0};
    const unsigned char byte = static_cast<unsigned char>(keys.front());
    keys.erase(0, 1);
    return {Key::Kind::kByte, byte};
  }
  KeyboardLine readLine() override {
    if (lines.empty()) return {KeyboardLine::Kind::kEnd, ""};
    KeyboardLine line = lines.front();
    lines.pop_front();
    return line;
  }
  void discardTypeAhead() override {
    ++discards;
    if (screen != nullptr) shownAtDiscard = screen->written;
  }
  void waitForKey() override { ++keyWaits; }

  KeyboardMode keyboardMode = KeyboardMode::kLines;
  std::deque<KeyboardLine> lines;
  std::string keys;
  /// Played before `keys`, one per readKey; kTimedOut is a pause longer
  /// than any wait.
  std::deque<Key> events;
  RecordingScreen* screen = nullptr;  ///< seen at a discard and a continue
  std::string shownAtDiscard;         ///< what the screen had shown then
  /// What a shell writes on the screen while the program is stopped; it
  /// shows before a kContinued event.
  std::string shellLines;
  int holds = 0;  ///< holdTerminal calls not yet released
  int discards = 0;
  int keyWaits = 0;
};

/// A printer that records what it was sent and can fail on a given send
/// or when the copy is completed.
struct RecordingPrinter : PrinterPort {
  PrinterFault send(std::string_view bytes) override {
    ++sends;
    if (sends == failOnSend) return fault;
    received += bytes;
    return PrinterFault::kNone;
  }
  PrinterFault finish() override {
    ++finishes;
    return finishFault;
  }
  std::string received;
  int sends = 0;
  int failOnSend = 0;
  PrinterFault fault = PrinterFault::kNone;
  int finishes = 0;
  PrinterFault finishFault = PrinterFault::kNone;
};

/// A clock that always tells the same time.
struct FixedClock : Clock {
  TimeOfDay now() override { return {1000, 500}; }
};

/// Every device faked, with a console on top.
struct FakePlatform {
  explicit FakePlatform(bool terminal = false) : screen(terminal) {
    keyboard.screen = &screen;
  }

  /// Answers given as lines, as from a pipe.
  void answer(std::initializer_list<std::string> answers) {
    for (const std::string& a : answers) {
      keyboard.lines.push_back({KeyboardLine::Kind::kLine, a});
    }
  }
  /// Queues one ability roll of three die values.
  void roll(int a, int b, int c) { random.roll(a, b, c); }
  /// Everything the screen got, flushed or not.
  std::string screenBytes() const { return screen.written + screen.pending; }
  /// The rows of the screen as a user sees them.
  std::vector<std::string> rows() const {
    ScreenModel model(0, !screen.terminal || screen.lineFeedReturns);
    model.feed(screenBytes());
    return model.rows();
  }
  /// Plays a whole run; returns the exit status.
  int play();

  RecordingScreen screen;
  ScriptedKeyboard keyboard;
  RecordingPrinter printer;
  FixedClock clock;
  ScriptedRandom random;
  Platform platform{screen, keyboard, printer, clock, random};
};

/// Runs `body` with a console on `fake`; gives the exit status when the
/// run ended inside it, -1 when it returned.
template <typename Body>
int withConsole(FakePlatform& fake, Body body) {
  Console console(fake.platform);
  try {
    body(console);
  } catch (const RunEnded& ended) {
    return ended.exitStatus;
  }
  return -1;
}

}  // namespace vornek::testing

#endif  // VORNEK_TESTS_SUPPORT_FAKE_PLATFORM_H_
