#include "console/console.h"

#include <cstdint>

#include "text/answer_parser.h"
#include "text/line_editor.h"
#include "text/screen_sequences.h"
#include "text/utf8.h"

namespace vornek {

namespace {

constexpr std::string_view kPrompt = "? ";
constexpr std::string_view kModuleName = "VORNEK! ";
constexpr std::string_view kKeyPrompt = "Hit any key to return to system";
constexpr std::string_view kEndOfInput = "Input past end of file";
constexpr int kEscapeWaitMs = 100;

ChannelStyle screenStyle(const Screen& screen) {
  ChannelStyle style;
  // A file or a pipe gets plain lines; a terminal gets CR LF, unless its
  // own output processing already makes CR LF of an LF.
  const bool crLf = screen.isTerminal() && !screen.turnsLineFeedIntoCrLf();
  style.lineEnd = crLf ? "\r\n" : "\n";
  if (screen.understandsAnsi()) {
    style.clearSequence =
        std::string(ControlSequence::kCup) + std::string(ControlSequence::kEd2);
  }
  return style;
}

std::string_view faultMessage(PrinterFault fault) {
  switch (fault) {
    case PrinterFault::kNone:
    case PrinterFault::kBreak:
      break;
    case PrinterFault::kUnavailable:
      return "Device unavailable";
    case PrinterFault::kTimeout:
      return "Device timeout";
    case PrinterFault::kOutOfPaper:
      return "Out of paper";
    case PrinterFault::kFault:
      return "Device fault";
    case PrinterFault::kIoError:
      return "Device I/O error";
  }
  return "Device I/O error";
}

}  // namespace

std::string acceptedCharacters(std::string_view line) {
  std::string kept;
  std::size_t characters = 0;
  while (!line.empty() && characters < kMaxAnswerLength) {
    const TextCharacter c = frontCharacter(line);
    line.remove_prefix(c.bytes.size());
    if (c.valid && isPrintable(c.codePoint)) {
      kept += c.bytes;
      ++characters;
    }
  }
  return kept;
}

std::string failureAddress(std::string_view message) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : message) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string address;
  for (int shift = 28; shift >= 0; shift -= 4) {
    address += kHex[(hash >> shift) & 0xf];
    if (shift == 16) address += ':';
  }
  return address;
}

Console::Console(Platform& platform)
    : platform_(platform),
      printerFeed_(*this),
      screen_(platform.screen, screenStyle(platform.screen)),
      printer_(printerFeed_, ChannelStyle{"\r\n", ""}) {
  // Raw mode from before the first question to the end of the run, so keys
  // typed between two answers are type-ahead for the next one.
  platform_.keyboard.holdTerminal();
}

Console::~Console() { platform_.keyboard.releaseTerminal(); }

void Console::PrinterFeed::put(std::string_view bytes) { pending += bytes; }

void Console::PrinterFeed::lineEnded() { send(); }

void Console::PrinterFeed::send() {
  if (pending.empty()) return;
  const std::string line = std::move(pending);
  pending.clear();
  // What the screen holds is shown first: a slow or stalled printer must
  // not keep the user looking at an old screen.
  console.platform_.screen.flush();
  console.endOnPrinterFault(console.platform_.printer.send(line));
}

void Console::endOnPrinterFault(PrinterFault fault) {
  // Ctrl+C while the printer was waited on is the user's, not the
  // printer's: the run is broken off as at a question.
  if (fault == PrinterFault::kBreak) breakRun();
  if (fault != PrinterFault::kNone) abortRun(faultMessage(fault));
}

float Console::readNumber() {
  for (;;) {
    const NumberAnswer answer = parseNumberAnswer(readAnswer());
    if (answer.verdict == AnswerVerdict::kAccepted) return answer.value;
    refuseAnswer(answer.verdict);
  }
}

std::string Console::readText() {
  for (;;) {
    TextAnswer answer = parseTextAnswer(readAnswer());
    if (answer.verdict == AnswerVerdict::kAccepted) return answer.text;
    refuseAnswer(answer.verdict);
  }
}

void Console::refuseAnswer(AnswerVerdict verdict) {
  screen_.endLine();
  if (verdict == AnswerVerdict::kOverflow) {
    screen_.writeText("Overflow");
    screen_.endLine();
  }
  screen_.writeText("Redo from start");
  screen_.endLine();
}

std::string Console::readAnswer() {
  screen_.writeText(kPrompt);
  Keyboard& keyboard = platform_.keyboard;
  if (keyboard.mode() == KeyboardMode::kEditor) return editAnswer();
  platform_.screen.flush();
  const KeyboardLine line = keyboard.readLine();
  if (line.kind == KeyboardLine::Kind::kEnd) abortRun(kEndOfInput);
  std::string text = acceptedCharacters(line.text);
  // Where nobody saw the answer typed, it is written, so that a transcript
  // reads like the screen; otherwise the terminal echoed it.
  const bool echo =
      keyboard.mode() == KeyboardMode::kLines || !platform_.screen.isTerminal();
  if (echo) screen_.writeTyped(text);
  if (line.kind == KeyboardLine::Kind::kBreak) breakRun();
  if (echo) {
    screen_.endLine();
  } else {
    screen_.setColumn(0);  // the terminal echoed the Enter too
  }
  return text;
}

std::string Console::editAnswer() {
  if (screen_.column() == kLineWidth) screen_.endLine();
  LineEditor editor(screen_.column(), screen_.style().lineEnd,
                    lastAnswerEndedByCr_);
  LineEditor::Outcome outcome = LineEditor::Outcome::kEditing;
  std::string echo;
  while (outcome == LineEditor::Outcome::kEditing) {
    platform_.screen.flush();
    const Key key = platform_.keyboard.readKey(
        editor.inEscapeSequence() ? kEscapeWaitMs : -1);
    echo.clear();
    switch (key.kind) {
      case Key::Kind::kByte:
        outcome = editor.feed(key.byte, echo);
        break;
      case Key::Kind::kTimedOut:
        editor.keyTimedOut();
        break;
      case Key::Kind::kEnd:
        outcome = LineEditor::Outcome::kEnd;
        break;
      case Key::Kind::kBreak:
        outcome = LineEditor::Outcome::kBreak;
        break;
      case Key::Kind::kContinued:
        // The shell had the terminal while the program was stopped and
        // wrote its own lines; it leaves the cursor at the start of a row,
        // where the prompt and the answer are shown again.
        echo = "\r";
        echo += kPrompt;
        editor.redraw(echo);
        break;
    }
    screen_.writeControl(echo);
  }
  std::string moveToEnd;
  editor.moveToEnd(moveToEnd);
  screen_.writeControl(moveToEnd);
  screen_.setColumn(editor.endColumn());
  switch (outcome) {
    case LineEditor::Outcome::kBreak:
      breakRun();
    case LineEditor::Outcome::kEnd:
      abortRun(kEndOfInput);
    case LineEditor::Outcome::kEnter:
    case LineEditor::Outcome::kEditing:
      break;
  }
  lastAnswerEndedByCr_ = editor.endedByCarriageReturn();
  if (!editor.endsAtRowStart()) screen_.writeControl(screen_.style().lineEnd);
  screen_.setColumn(0);
  return editor.text();
}

void Console::seedRandomFromClock() {
  platform_.random.seed(platform_.clock.now());
}

bool Console::isRedirected() const {
  return platform_.keyboard.mode() == KeyboardMode::kLines ||
         !platform_.screen.isTerminal();
}

void Console::abortRun(std::string_view message) {
  screen_.endLine();
  screen_.writeText(message);
  screen_.writeText(" in ");
  screen_.writeText("module ");
  screen_.writeText(kModuleName);
  screen_.writeText(" at address ");
  screen_.writeText(failureAddress(message));
  screen_.endLine();
  endWithKeyPrompt(kExitError);
}

void Console::breakRun() {
  screen_.writeTyped("*Break*");
  screen_.endLine();
  endWithKeyPrompt(kExitBreak);
}

void Console::endWithKeyPrompt(int exitStatus) {
  if (!isRedirected()) {
    // Only keys pressed once the prompt shows count: the type-ahead goes
    // first, or a key pressed as the prompt appears could be lost.
    platform_.keyboard.discardTypeAhead();
    screen_.endLine();
    screen_.writeText(kKeyPrompt);
    platform_.screen.flush();
    platform_.keyboard.waitForKey();
    screen_.endLine();
  }
  platform_.screen.flush();
  throw RunEnded{exitStatus};
}

void Console::finishRun() {
  printerFeed_.send();
  endOnPrinterFault(platform_.printer.finish());
  platform_.screen.flush();
}

}  // namespace vornek
