/*
 * Works each event out into a string of its own and appends that once per repeat. Cursor keys are
 * looked up by virtual key, everything else goes by the event's character. The one thing carried
 * between calls is the first half of a surrogate pair, so a console's events must pass in order
 * through the same object.
 */
#include "windows/key_input.h"

#include <string_view>

#include "text/screen_sequences.h"

namespace vornek {

namespace {

constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
// Lock states are not among these bits, so Left still moves the cursor with NumLock on.
constexpr DWORD kModifiers = kAlt | kCtrl | SHIFT_PRESSED;
constexpr wchar_t kCtrlZ = 0x1a;
constexpr char kEndOfInput = 0x04;
constexpr wchar_t kEscape = kEscapeCharacter;

struct CursorKey {
  WORD virtualKey;
  std::string_view bytes;
};

constexpr CursorKey kCursorKeys[] = {
    {VK_LEFT, EditingKey::kKcub1},   {VK_RIGHT, EditingKey::kKcuf1},
    {VK_HOME, EditingKey::kKhome},   {VK_END, EditingKey::kKend},
    {VK_DELETE, EditingKey::kKdch1},
};

constexpr WORD kModifierKeys[] = {
    VK_SHIFT,    VK_CONTROL,  VK_MENU,    VK_LSHIFT, VK_RSHIFT,
    VK_LCONTROL, VK_RCONTROL, VK_LMENU,   VK_RMENU,  VK_LWIN,
    VK_RWIN,     VK_CAPITAL,  VK_NUMLOCK, VK_SCROLL,
};

bool isHighSurrogate(wchar_t c) { return c >= 0xd800 && c <= 0xdbff; }
bool isLowSurrogate(wchar_t c) { return c >= 0xdc00 && c <= 0xdfff; }

// Takes a whole code point, never half a pair: 0x20ac becomes e2 82 ac.
void appendUtf8(char32_t c, std::string& out) {
  const auto byte = [&out](char32_t bits) {
    out += static_cast<char>(static_cast<unsigned char>(bits));
  };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xc0 | (c >> 6));
    byte(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    byte(0xe0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3f));
    byte(0x80 | (c & 0x3f));
  } else {
    byte(0xf0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3f));
    byte(0x80 | ((c >> 6) & 0x3f));
    byte(0x80 | (c & 0x3f));
  }
}

}  // namespace

bool KeyInput::isKeyPress(const KEY_EVENT_RECORD& key) {
  if (key.bKeyDown == 0) return false;
  for (WORD modifier : kModifierKeys) {
    if (key.wVirtualKeyCode == modifier) return false;
  }
  return true;
}

void KeyInput::translate(const KEY_EVENT_RECORD& key, std::string& bytes) {
  const wchar_t c = key.uChar.UnicodeChar;
  const DWORD state = key.dwControlKeyState;
  // A character typed as Alt and digits on the number pad comes with the
  // release of Alt; every other release gives nothing.
  if (key.bKeyDown == 0 && !(key.wVirtualKeyCode == VK_MENU && c != 0)) {
    // Leaves highSurrogate_ alone, so a key release between the two halves does not break the
    // pair.
    return;
  }
  std::string one;
  for (const CursorKey& k : kCursorKeys) {
    if (key.wVirtualKeyCode == k.virtualKey && c == 0) {
      // With a modifier held `one` stays empty, and the zero character adds nothing below.
      if ((state & kModifiers) == 0) one = k.bytes;
      break;
    }
  }
  const bool altOnly = (state & kAlt) != 0 && (state & kCtrl) == 0;
  if (c == 0 || c == kEscape || (altOnly && key.bKeyDown != 0)) {
    // Nothing of a character; a pair broken off is dropped.
  } else if (isHighSurrogate(c)) {
    highSurrogate_ = c;
    // Returning here skips the reset below; the repeat count of the second half decides for the
    // pair.
    return;
  } else if (isLowSurrogate(c)) {
    if (highSurrogate_ != 0) {
      const char32_t high = static_cast<char32_t>(highSurrogate_) - 0xd800;
      const char32_t low = static_cast<char32_t>(c) - 0xdc00;
      // For d83d and de00, high is 0x3d and low 0x200, which gives 0x1f600.
      appendUtf8(0x10000 + (high << 10) + low, one);
    }
  } else if (c == kCtrlZ) {
    one = kEndOfInput;
  } else {
    appendUtf8(static_cast<char32_t>(c), one);
  }
  highSurrogate_ = 0;
  // A count of zero still gives the key once.
  const int repeat = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
  for (int i = 0; i < repeat; ++i) bytes += one;
}

}  // namespace vornek
