#ifndef VORNEK_WINDOWS_KEY_INPUT_H_
#define VORNEK_WINDOWS_KEY_INPUT_H_

#include <windows.h>

#include <string>

namespace vornek {

/// Turns the console's key events into the key bytes a terminal sends, the
/// bytes the line editor reads: characters in UTF-8 (a surrogate pair, as
/// two events, makes one character), Enter as CR, Backspace as BS, Ctrl+C
/// as ETX, Ctrl+Z as the end of input (EOT), and the cursor keys as ESC [ D,
/// ESC [ C, ESC [ H, ESC [ F and ESC [ 3 ~ (Left, Right, Home, End, Delete).
/// Escape alone, function keys, modified cursor keys and Alt with a key
/// give nothing; AltGr (Ctrl and Alt) gives its character.
class KeyInput {
 public:
  /// Appends the bytes of one key event to `bytes`.
  void translate(const KEY_EVENT_RECORD& key, std::string& bytes);
  /// True for a key press that a wait for any key takes: every key that
  /// goes down but Shift, Ctrl, Alt, the Windows keys and the locks alone.
  static bool isKeyPress(const KEY_EVENT_RECORD& key);

 private:
  wchar_t highSurrogate_ = 0;  ///< the first half of a pair, waiting
};

}  // namespace vornek

#endif  // VORNEK_WINDOWS_KEY_INPUT_H_
