#ifndef VORNEK_TEXT_SCREEN_SEQUENCES_H_
#define VORNEK_TEXT_SCREEN_SEQUENCES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vornek {

// The terminal sequences the program writes, every one of them, named by
// the terminals' own mnemonics (ECMA-48): the screen's clear and the line
// editor's cursor moves and erase. A console that carries them out with
// calls of its own (the Windows console output) reads them back with
// readSequence, so that writer and reader agree on this one list. Below
// them, the editing keys as a terminal sends them.

/// ESC.
inline constexpr char kEscapeCharacter = '\x1b';

/// The sequences of fixed bytes.
struct ControlSequence {
  /// CSI, the control sequence introducer: ESC [.
  static constexpr std::string_view kCsi = "\x1b[";
  /// CUP, cursor position, with its defaults: the top left corner.
  static constexpr std::string_view kCup = "\x1b[H";
  /// ED 2, erase in display: the whole screen.
  static constexpr std::string_view kEd2 = "\x1b[2J";
  /// ED, erase in display, with its default: from the cursor to the end.
  static constexpr std::string_view kEd = "\x1b[J";
};

/// A cursor move by a count of rows or columns: its final byte.
enum class CursorMove : char {
  kCuu = 'A',  ///< CUU, cursor up: CSI n A
  kCud = 'B',  ///< CUD, cursor down: CSI n B
  kCuf = 'C',  ///< CUF, cursor forward: CSI n C
};

/// The sequence that moves the cursor `count` (1 or more) rows or columns.
std::string cursorMove(CursorMove move, int count);

/// One sequence read back.
struct ScreenSequence {
  enum class Kind {
    kCup,
    kEd2,
    kEd,
    kCuu,
    kCud,
    kCuf,
    kUnknown,     ///< a sequence the program does not write
    kIncomplete,  ///< cut short: its final byte is not there
  } kind = Kind::kUnknown;
  int count = 1;           ///< rows or columns of a move, 1 at least
  std::size_t length = 0;  ///< its bytes, the escape included
};

/// Reads the sequence that `bytes`, starting at an escape, begins with. An
/// escape that opens no control sequence (CSI) is an unknown sequence of
/// that byte alone.
ScreenSequence readSequence(std::string_view bytes);

/// The editing keys as xterm sends them in its normal cursor mode, named
/// as terminfo names them; the line editor reads them, and a keyboard
/// that gets keys of its own (the Windows console input) sends them so.
struct EditingKey {
  /// kcub1, the left arrow: CSI D.
  static constexpr std::string_view kKcub1 = "\x1b[D";
  /// kcuf1, the right arrow: CSI C.
  static constexpr std::string_view kKcuf1 = "\x1b[C";
  /// khome, Home: CSI H.
  static constexpr std::string_view kKhome = "\x1b[H";
  /// kend, End: CSI F.
  static constexpr std::string_view kKend = "\x1b[F";
  /// kdch1, Delete: CSI 3 ~.
  static constexpr std::string_view kKdch1 = "\x1b[3~";
};

}  // namespace vornek

#endif  // VORNEK_TEXT_SCREEN_SEQUENCES_H_
