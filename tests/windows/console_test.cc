// The Windows platform on a console: a screen buffer of the test's own,
// the console's input written as key events. Needs a console, so it runs
// at a terminal (wine makes its console on it).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "support/screen_model.h"
#include "text/line_editor.h"
#include "windows/console_output.h"
#include "windows/terminal.h"

namespace vornek {
namespace {

constexpr SHORT kColumns = 80;
constexpr SHORT kBufferRows = 50;
constexpr SHORT kWindowRows = 25;

// A screen buffer of 80 columns and 50 rows with a window of 25, shown
// while the test runs, and the console's input, both as standard handles;
// standard output can be a file instead.
class OnConsole : public ::testing::Test {
 protected:
  OnConsole() {
    for (std::size_t i = 0; i < kWhich.size(); ++i) {
      saved_[i] = GetStdHandle(kWhich[i]);
    }
    screen = CreateConsoleScreenBuffer(
        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "no console (run at a terminal)";
      return;
    }
    // The window no wider than the buffer, at every step.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    EXPECT_NE(0, GetConsoleScreenBufferInfo(screen, &info));
    EXPECT_NE(0, SetConsoleScreenBufferSize(
                     screen, {std::max(info.dwSize.X, kColumns),
                              std::max(info.dwSize.Y, kBufferRows)}));
    scrollWindowTo(0);
    EXPECT_NE(0, SetConsoleScreenBufferSize(screen, {kColumns, kBufferRows}));
    EXPECT_NE(0, SetConsoleActiveScreenBuffer(screen));
    EXPECT_NE(0, GetConsoleMode(input, &inputMode_));
    EXPECT_NE(0, FlushConsoleInputBuffer(input));
    SetStdHandle(STD_INPUT_HANDLE, input);
    SetStdHandle(STD_OUTPUT_HANDLE, screen);
  }
  ~OnConsole() override {
    for (std::size_t i = 0; i < kWhich.size(); ++i) {
      SetStdHandle(kWhich[i], saved_[i]);
    }
    if (input != INVALID_HANDLE_VALUE) {
      SetConsoleMode(input, inputMode_);
      CloseHandle(input);
    }
    if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }

  bool ready() const {
    return screen != INVALID_HANDLE_VALUE && input != INVALID_HANDLE_VALUE;
  }

  void scrollWindowTo(SHORT top) {
    const SMALL_RECT window{0, top, kColumns - 1,
                            static_cast<SHORT>(top + kWindowRows - 1)};
    EXPECT_NE(0, SetConsoleWindowInfo(screen, TRUE, &window));
  }

  // Standard output to a file, as `vornek > sheet.txt` has it.
  void screenToFile() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    ASSERT_GT(length, 0u);
    const std::wstring name = std::wstring(folder, length) +
                              L"vornek_console_test_" +
                              std::to_wstring(GetCurrentProcessId()) + L".txt";
    file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
  }

  // Row `row` of the buffer, without its trailing blanks.
  std::string row(SHORT row) const {
    wchar_t cells[kColumns];
    DWORD read = 0;
    EXPECT_NE(0, ReadConsoleOutputCharacterW(screen, cells, kColumns, {0, row},
                                             &read));
    std::string text;
    for (DWORD i = 0; i < read; ++i) {
      text += cells[i] < 0x80 ? static_cast<char>(cells[i]) : '?';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  COORD cursor() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    EXPECT_NE(0, GetConsoleScreenBufferInfo(screen, &info));
    return info.dwCursorPosition;
  }

  void show(const std::string& bytes) {
    ConsoleOutput output(screen);
    EXPECT_TRUE(output.write(bytes));
    // Every sequence the tests show is one the program writes.
    EXPECT_EQ(0u, output.unknownSequences()) << bytes;
  }

  // Key events as the console's input holds them: a press, or a release.
  static INPUT_RECORD key(WORD virtualKey, wchar_t c, bool down = true,
                          DWORD state = 0) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    k.bKeyDown = down ? TRUE : FALSE;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = virtualKey;
    k.uChar.UnicodeChar = c;
    k.dwControlKeyState = state;
    return record;
  }
  void type(const std::vector<INPUT_RECORD>& keys) {
    DWORD written = 0;
    ASSERT_NE(0, WriteConsoleInputW(input, keys.data(),
                                    static_cast<DWORD>(keys.size()), &written));
    ASSERT_EQ(keys.size(), written);
  }
  void typeText(const std::wstring& text) {
    std::vector<INPUT_RECORD> keys;
    for (wchar_t c : text) {
      const WORD virtualKey = c == L'\r' ? VK_RETURN : static_cast<WORD>(c);
      keys.push_back(key(virtualKey, c));
      keys.push_back(key(virtualKey, c, false));
    }
    type(keys);
  }

  HANDLE screen = INVALID_HANDLE_VALUE;
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE file = INVALID_HANDLE_VALUE;

 private:
  static constexpr std::array<DWORD, 2> kWhich = {STD_INPUT_HANDLE,
                                                  STD_OUTPUT_HANDLE};
  std::array<HANDLE, 2> saved_{};
  DWORD inputMode_ = 0;
};

TEST_F(OnConsole, ARowOfTheBuffersWidthIsFollowedByNoEmptyRow) {
  if (!ready()) return;
  DWORD mode = 0;
  ASSERT_NE(0, GetConsoleMode(screen, &mode));
  ASSERT_NE(0, SetConsoleMode(screen, ConsoleOutput::mode(mode)));
  const std::string full(80, 'a');
  // CR LF after it: the next row. CR alone: back to the start of the row
  // filled, also after a beep. A cursor move: from its last column.
  show(full + "\r\nnext\r\n" + full + "\rb\r\n" + full + "\x1b[C!\r\n" + full +
       "\a\rc\r\n");
  EXPECT_EQ(full, row(0));
  EXPECT_EQ("next", row(1));
  EXPECT_EQ("b" + full.substr(1), row(2));
  EXPECT_EQ(full.substr(0, 79) + "!", row(3));
  EXPECT_EQ("c" + full.substr(1), row(4));
  EXPECT_EQ("", row(5));
  EXPECT_EQ(0, cursor().X);
  EXPECT_EQ(5, cursor().Y);
  // Wider than the buffer: the console wraps it.
  show(std::string(100, 'c'));
  EXPECT_EQ(std::string(80, 'c'), row(5));
  EXPECT_EQ(std::string(20, 'c'), row(6));
}

// A console whose wrap at the end of a line is off shows the screen as one
// with it on, and has its mode back when the screen goes.
TEST_F(OnConsole, AConsoleWithoutWrapShowsTheSameAndGetsItsModeBack) {
  if (!ready()) return;
  DWORD found = 0;
  ASSERT_NE(0, GetConsoleMode(screen, &found));
  const DWORD noWrap =
      (found | ENABLE_PROCESSED_OUTPUT) & ~DWORD{ENABLE_WRAP_AT_EOL_OUTPUT};
  ASSERT_NE(0, SetConsoleMode(screen, noWrap));
  {
    WindowsScreen windowsScreen;
    windowsScreen.put(std::string(100, 'c') + "\r\n" + std::string(80, 'a') +
                      "\r\nx");
    windowsScreen.flush();
  }
  EXPECT_EQ(std::string(80, 'c'), row(0));
  EXPECT_EQ(std::string(20, 'c'), row(1));
  EXPECT_EQ(std::string(80, 'a'), row(2));
  EXPECT_EQ("x", row(3));
  DWORD after = 0;
  ASSERT_NE(0, GetConsoleMode(screen, &after));
  EXPECT_EQ(noWrap, after);
}

// What the line editor writes for each edit, shown on the console, is
// the screen a terminal shows for it.
TEST_F(OnConsole, EveryEditOfTheLineEditorShowsAsOnATerminal) {
  if (!ready()) return;
  DWORD mode = 0;
  ASSERT_NE(0, GetConsoleMode(screen, &mode));
  ASSERT_NE(0, SetConsoleMode(screen, ConsoleOutput::mode(mode)));
  const std::string left = "\x1b[D";
  const std::string home = "\x1b[H";
  const std::string end = "\x1b[F";
  const std::string del = "\x1b[3~";
  const std::string wide = "\xe4\xb8\xad";  // two columns
  const std::string edits[] = {
      "12" + left + "3",
      "123" + home + del + end + "\x7f",
      std::string(100, 'x') + home + "y" + end + left + left + "\x7f",
      std::string(77, 'a') + wide + wide + left + left + "\x7f",
      std::string(200, 'b') + home + del + del + end,
  };
  for (const std::string& keys : edits) {
    show("\x1b[H\x1b[2J? ");
    testing::ScreenModel terminal(kWindowRows);
    terminal.feed("? ");
    LineEditor editor(2, "\r\n");
    for (const char key : keys) {
      std::string out;
      editor.feed(static_cast<unsigned char>(key), out);
      show(out);
      terminal.feed(out);
    }
    // A character beyond ASCII as row() reads it back.
    std::vector<std::string> rows = terminal.rows();
    for (std::string& text : rows) {
      std::string ascii;
      for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) ascii += c;
        if (byte >= 0xc0) ascii += '?';
      }
      text = ascii;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r], row(static_cast<SHORT>(r))) << keys.size() << " " << r;
    }
    EXPECT_EQ(terminal.cursorColumn(), cursor().X) << keys.size();
    EXPECT_EQ(terminal.cursorRow(), cursor().Y) << keys.size();
  }
}

TEST_F(OnConsole, EraseSequencesClearToTheWindowsLastRow) {
  if (!ready()) return;
  const std::string rows = [] {
    std::string text;
    for (int i = 0; i < kBufferRows - 1; ++i) text += "row\r\n";
    return text;
  }();
  show(rows);
  scrollWindowTo(10);
  show("\x1b[H");
  EXPECT_EQ(0, cursor().X);
  EXPECT_EQ(10, cursor().Y);
  show("\x1b[2B\x1b[2C\x1b[J");
  EXPECT_EQ("row", row(11));
  EXPECT_EQ("ro", row(12));
  for (SHORT r = 13; r < 10 + kWindowRows; ++r) EXPECT_EQ("", row(r)) << r;
  EXPECT_EQ("row", row(10 + kWindowRows));
  show("\x1b[H\x1b[2J");
  for (SHORT r = 10; r < 10 + kWindowRows; ++r) EXPECT_EQ("", row(r)) << r;
  EXPECT_EQ("row", row(9));
  EXPECT_EQ("row", row(10 + kWindowRows));
}

TEST_F(OnConsole, TheKeyPromptEndsOnlyWithAKeyGoingDown) {
  if (!ready()) return;
  WindowsScreen windowsScreen;
  WindowsKeyboard keyboard(windowsScreen);
  type({key('A', L'a', false), key(VK_SHIFT, 0), key(VK_SHIFT, 0, false),
        key('X', L'x'), key('Y', L'y')});
  keyboard.waitForKey();
  // The y is left for the shell (after it, the terminal may have sent
  // keys of its own).
  INPUT_RECORD next{};
  DWORD got = 0;
  ASSERT_NE(0, PeekConsoleInputW(input, &next, 1, &got));
  ASSERT_EQ(1u, got);
  EXPECT_EQ(KEY_EVENT, next.EventType);
  EXPECT_EQ('Y', next.Event.KeyEvent.wVirtualKeyCode);
}

TEST_F(OnConsole, KeysQueuedBeforeACtrlCEventComeBeforeTheBreak) {
  if (!ready()) return;
  WindowsScreen windowsScreen;
  WindowsKeyboard keyboard(windowsScreen);
  ASSERT_EQ(KeyboardMode::kEditor, keyboard.mode());
  keyboard.holdTerminal();
  typeText(L"56");
  ASSERT_NE(0, GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  ASSERT_EQ(WAIT_OBJECT_0,
            WaitForSingleObject(windowsScreen.session().breakEvent(), 10000));
  std::string keys;
  Key k = keyboard.readKey(-1);
  for (; k.kind == Key::Kind::kByte; k = keyboard.readKey(-1)) {
    keys += static_cast<char>(k.byte);
  }
  EXPECT_EQ("56", keys);
  EXPECT_EQ(Key::Kind::kBreak, k.kind);
  keyboard.releaseTerminal();
}

// Read key by key, Ctrl+C is a key in its place: of a burst typed at once,
// what follows it is never taken for what was typed before it, as it would
// be if the console made Ctrl+C a signal (its processed input, which wine
// does not apply to keys written to the input). Nothing else of the
// console's input mode changes, so a run ended from outside leaves the
// console editing and echoing its lines.
TEST_F(OnConsole, CtrlCAmongKeysTypedAtOnceBreaksWhereItStands) {
  if (!ready()) return;
  const DWORD found = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                      ENABLE_ECHO_INPUT | ENABLE_INSERT_MODE |
                      ENABLE_EXTENDED_FLAGS;
  ASSERT_NE(0, SetConsoleMode(input, found));
  WindowsScreen windowsScreen;
  WindowsKeyboard keyboard(windowsScreen);
  ASSERT_EQ(KeyboardMode::kEditor, keyboard.mode());
  keyboard.holdTerminal();
  DWORD held = 0;
  ASSERT_NE(0, GetConsoleMode(input, &held));
  EXPECT_EQ(found & ~DWORD{ENABLE_PROCESSED_INPUT}, held);
  constexpr wchar_t kCtrlC = 0x03;
  type({key('5', L'5'), key('5', L'5', false),
        key('C', kCtrlC, true, LEFT_CTRL_PRESSED),
        key('C', kCtrlC, false, LEFT_CTRL_PRESSED), key('6', L'6'),
        key('6', L'6', false)});
  std::string keys;
  for (Key k = keyboard.readKey(-1); k.kind == Key::Kind::kByte && k.byte != 3;
       k = keyboard.readKey(-1)) {
    keys += static_cast<char>(k.byte);
  }
  EXPECT_EQ("5", keys);
  keyboard.releaseTerminal();
  DWORD released = 0;
  ASSERT_NE(0, GetConsoleMode(input, &released));
  EXPECT_EQ(found, released);
}

TEST_F(OnConsole, WithTheScreenInAFileTheConsoleEditsAndEchoesOnce) {
  if (!ready()) return;
  screenToFile();
  WindowsScreen windowsScreen;
  WindowsKeyboard keyboard(windowsScreen);
  ASSERT_EQ(KeyboardMode::kCooked, keyboard.mode());
  keyboard.holdTerminal();
  typeText(L"57\b\r");
  const KeyboardLine line = keyboard.readLine();
  EXPECT_EQ(KeyboardLine::Kind::kLine, line.kind);
  EXPECT_EQ("5", line.text);
  EXPECT_EQ("5", row(0));
  EXPECT_EQ("", row(1));
  // Ctrl+Z, then Enter: the end of input.
  type({key('Z', 0x1a, true, LEFT_CTRL_PRESSED), key(VK_RETURN, L'\r')});
  EXPECT_EQ(KeyboardLine::Kind::kEnd, keyboard.readLine().kind);
  keyboard.releaseTerminal();
}

}  // namespace
}  // namespace vornek
