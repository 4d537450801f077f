/*
 * Feeds made-up console key records to KeyInput and compares the bytes that come out with those a
 * terminal would send. Each case runs its records in order through a fresh KeyInput, so half a
 * surrogate pair can wait for its other half but can't leak into the next case. The second test
 * checks isKeyPress, which needs no KeyInput object.
 */
#include "windows/key_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornek {
namespace {

KEY_EVENT_RECORD key(WORD virtualKey, wchar_t c, DWORD state = 0,
                     bool down = true, WORD repeat = 1) {
  KEY_EVENT_RECORD k{};
  k.bKeyDown = down ? TRUE : FALSE;
  k.wRepeatCount = repeat;
  k.wVirtualKeyCode = virtualKey;
  k.uChar.UnicodeChar = c;
  k.dwControlKeyState = state;
  return k;
}

std::string translate(const std::vector<KEY_EVENT_RECORD>& events) {
  KeyInput input;
  std::string bytes;
  // The same string goes into every call, so a record that gives nothing, such as the release
  // after a letter, must leave the earlier bytes alone.
  for (const KEY_EVENT_RECORD& e : events) input.translate(e, bytes);
  return bytes;
}

struct Case {
  const char* name;
  std::vector<KEY_EVENT_RECORD> events;
  std::string bytes;
};

TEST(KeyInput, GivesTheBytesATerminalSends) {
  // An empty string means the key gives no bytes. In the pair, 0xd83d and 0xde00 join to U+1F600,
  // which is f0 9f 98 80 in UTF-8; the releases between them repeat a half and must neither add to
  // the pair nor break it. With the number pad, the character comes on the release of Alt, so not
  // every release can be dropped.
  const Case cases[] = {
      {"a letter", {key('A', L'a'), key('A', L'a', 0, false)}, "a"},
      {"a capital", {key('A', L'A', SHIFT_PRESSED)}, "A"},
      {"Enter", {key(VK_RETURN, L'\r')}, "\r"},
      {"Backspace", {key(VK_BACK, L'\b')}, "\b"},
      {"Ctrl+C", {key('C', 0x03, LEFT_CTRL_PRESSED)}, "\x03"},
      {"Ctrl+Z, the end of input", {key('Z', 0x1a, LEFT_CTRL_PRESSED)}, "\x04"},
      {"Left", {key(VK_LEFT, 0)}, "\x1b[D"},
      {"Right", {key(VK_RIGHT, 0, ENHANCED_KEY)}, "\x1b[C"},
      {"Home", {key(VK_HOME, 0)}, "\x1b[H"},
      {"End", {key(VK_END, 0)}, "\x1b[F"},
      {"Delete", {key(VK_DELETE, 0)}, "\x1b[3~"},
      {"a modified cursor key", {key(VK_LEFT, 0, LEFT_CTRL_PRESSED)}, ""},
      {"Shift alone", {key(VK_SHIFT, 0, SHIFT_PRESSED)}, ""},
      {"a function key", {key(VK_F1, 0)}, ""},
      {"Escape", {key(VK_ESCAPE, 0x1b)}, ""},
      {"Alt with a key", {key('X', L'x', LEFT_ALT_PRESSED)}, ""},
      {"AltGr", {key('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED)}, "@"},
      {"two bytes", {key(0, L'\u00e9')}, "\xc3\xa9"},
      {"three bytes", {key(0, L'\u65e5')}, "\xe6\x97\xa5"},
      {"a pair, its halves with releases between",
       {key(0, 0xd83d), key(0, 0xd83d, 0, false), key(0, 0xde00),
        key(0, 0xde00, 0, false)},
       "\xf0\x9f\x98\x80"},
      {"half a pair alone", {key(0, 0xde00), key('A', L'a')}, "a"},
      {"a pair broken off", {key(0, 0xd83d), key('A', L'a')}, "a"},
      {"a held key", {key('A', L'a', 0, true, 3)}, "aaa"},
      {"Alt and the number pad",
       {key(VK_MENU, 0, LEFT_ALT_PRESSED), key(VK_NUMPAD2, 0, LEFT_ALT_PRESSED),
        key(VK_NUMPAD2, 0, LEFT_ALT_PRESSED, false),
        key(VK_MENU, L'\u00e9', 0, false)},
       "\xc3\xa9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bytes, translate(c.events)) << c.name;
  }
}

TEST(KeyInput, AKeyPressIsAnyKeyDownButAModifierAlone) {
  EXPECT_TRUE(KeyInput::isKeyPress(key('A', L'a')));
  EXPECT_TRUE(KeyInput::isKeyPress(key(VK_UP, 0)));
  // A key counts as pressed even where translate gives no bytes for it, as with Escape in the
  // table above.
  EXPECT_TRUE(KeyInput::isKeyPress(key(VK_F5, 0)));
  EXPECT_TRUE(KeyInput::isKeyPress(key(VK_ESCAPE, 0x1b)));
  EXPECT_FALSE(KeyInput::isKeyPress(key('A', L'a', 0, false)));
  for (int modifier : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_CAPITAL}) {
    EXPECT_FALSE(KeyInput::isKeyPress(key(static_cast<WORD>(modifier), 0)))
        << modifier;
  }
}

}  // namespace
}  // namespace vornek
