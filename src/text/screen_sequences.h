#ifndef VORNEK_TEXT_SCREEN_SEQUENCES_H_
#define VORNEK_TEXT_SCREEN_SEQUENCES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vornek {

// The terminal sequences the program writes, every one of them: the
// screen's clear and the line editor's cursor moves and erase. A console
// that carries them out with calls of its own (the Windows console output)
// reads them back with readSequence, so that writer and reader agree on
// this one list.

inline constexpr char kEscapeCharacter = '\x1b';
/// ESC [ H: the cursor to the top left corner.
inline constexpr std::string_view kCursorHome = "\x1b[H";
/// ESC [ 2 J: the whole screen erased.
inline constexpr std::string_view kClearScreen = "\x1b[2J";
/// ESC [ J: erased from the cursor to the end of the screen.
inline constexpr std::string_view kEraseToEnd = "\x1b[J";

/// A cursor move by a count of rows or columns.
enum class CursorMove : char {
  kUp = 'A',     ///< ESC [ n A
  kDown = 'B',   ///< ESC [ n B
  kRight = 'C',  ///< ESC [ n C
};

/// The sequence that moves the cursor `count` (1 or more) rows or columns.
std::string cursorMove(CursorMove move, int count);

/// One sequence read back.
struct ScreenSequence {
  enum class Kind {
    kHome,
    kClear,
    kEraseDown,
    kUp,
    kDown,
    kRight,
    kUnknown,     ///< a sequence the program does not write
    kIncomplete,  ///< cut short: its final byte is not there
  } kind = Kind::kUnknown;
  int count = 1;           ///< rows or columns of a move, 1 at least
  std::size_t length = 0;  ///< its bytes, the escape included
};

/// Reads the sequence that `bytes`, starting at an escape, begins with. An
/// escape that opens no control sequence (ESC [) is an unknown sequence of
/// that byte alone.
ScreenSequence readSequence(std::string_view bytes);

}  // namespace vornek

#endif  // VORNEK_TEXT_SCREEN_SEQUENCES_H_
