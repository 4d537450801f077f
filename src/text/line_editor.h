#ifndef VORNEK_TEXT_LINE_EDITOR_H_
#define VORNEK_TEXT_LINE_EDITOR_H_

#include <string>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace vornek {

/// The longest answer a user can type, in characters.
inline constexpr std::size_t kMaxAnswerLength = 255;

/// Edits one answer from raw key bytes and says what the screen must show.
///
/// The answer is a row of UTF-8 characters, each shown, moved over and
/// deleted as one; a wide one takes two columns. A character of no width (a
/// combining mark, a zero-width space or joiner) takes none and stays with
/// the character before it, moved over and deleted with it; with none
/// before it, it is refused. Every character counts towards the limit of
/// 255, also one of no width. It is laid out in 80-column
/// rows from the column where it starts; the editor breaks the rows itself,
/// so a wider terminal shows the same rows. The bytes it emits:
///   printable characters  the answer itself, in UTF-8
///   blank                 column 80 left empty: a wide character that does
///                         not fit there starts the next row
///   line end              to the next row after column 80: the line end
///                         given, LF or CR LF, as the screen needs it
///   BEL                   a character refused at the 255-character limit,
///                         a character of no width with none before it,
///                         or bytes that form no UTF-8 character
///   CR                    to column 1 of the current row
///   ESC [ n A             n rows up
///   ESC [ n B             n rows down
///   ESC [ n C             n columns right
///   ESC [ J               erase from the cursor to the end of the screen
/// A redraw, after another program had the terminal, uses the same bytes.
class LineEditor {
 public:
  /// What a key did to the answer.
  enum class Outcome {
    kEditing,  ///< the answer goes on
    kEnter,    ///< Enter ended the answer
    kBreak,    ///< Ctrl+C
    kEnd,      ///< Ctrl+D on an empty answer: the end of input
  };

  /// An editor for an answer that starts in `startColumn` (0 to 79) and
  /// breaks its rows with `lineEnd`. After an answer that a CR ended, an LF
  /// that comes first is the rest of that Enter (a CR LF) and is skipped.
  LineEditor(int startColumn, std::string_view lineEnd,
             bool afterCarriageReturn = false);

  /// Takes one key byte and appends the bytes the screen must show.
  Outcome feed(unsigned char byte, std::string& screen);
  /// Tells the editor that no byte followed a lone Escape in time.
  void keyTimedOut();
  /// True while the editor is inside an escape sequence.
  bool inEscapeSequence() const { return escape_ != Escape::kNone; }
  /// The answer typed so far, in UTF-8.
  std::string text() const;
  /// True when a CR (not an LF) ended the answer.
  bool endedByCarriageReturn() const { return endedByCarriageReturn_; }
  /// Appends the bytes that put the cursor right after the last character.
  void moveToEnd(std::string& screen);
  /// Appends the bytes that show the whole answer again from its start
  /// column in the row where the cursor stands, the cursor back in place.
  void redraw(std::string& screen);
  /// True when the cursor already stands at the start of a fresh row after
  /// the last character, so Enter needs no line end of its own.
  bool endsAtRowStart() const;
  /// Column (0 to 79) right after the last character, rows broken at 80.
  int endColumn() const;

 private:
  enum class Escape { kNone, kEscape, kCsi, kSs3 };

  // One character of the answer, with the characters of no width that
  // follow it.
  struct Character {
    std::string bytes;
    int width = 1;
    std::size_t count = 1;  // characters in `bytes`
  };

  Outcome feedPlain(unsigned char byte, std::string& screen);
  Outcome feedUtf8(unsigned char byte, std::string& screen);
  void feedCsi(unsigned char byte, std::string& screen);
  void cursorKey(unsigned char final, std::string& screen);
  void insert(Character c, std::string& screen);
  void join(const std::string& bytes, std::string& screen);
  std::size_t characterCount() const;
  void erase(std::size_t at, std::string& screen);
  void moveCursor(std::size_t to, std::string& screen);
  void refresh(int cursorOffset, std::string& screen);
  void draw(std::size_t first, int offset, const std::vector<int>& at,
            std::string& screen) const;
  void moveFromTo(int fromOffset, int toOffset, std::string& screen) const;
  std::vector<int> offsets() const;

  int start_;
  std::string lineEnd_;
  std::vector<Character> characters_;
  std::size_t cursor_ = 0;  // in characters
  Escape escape_ = Escape::kNone;
  std::string csiParameters_;
  Utf8Decoder decoder_;
  bool altCharacter_ = false;  // the character being decoded came with Alt
  bool lineFeedOfLastEnter_;
  bool endedByCarriageReturn_ = false;
};

}  // namespace vornek

#endif  // VORNEK_TEXT_LINE_EDITOR_H_
