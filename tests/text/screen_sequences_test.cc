/*
 * Checks readSequence from both ends: a table of fixed byte strings with the kind, count and
 * length each must give, then the real output of LineEditor. The second test feeds keys to an
 * editor, gathers everything it writes in one string and walks that from escape to escape. Any
 * sequence that reads as unknown or incomplete fails it.
 */
#include "text/screen_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/line_editor.h"

namespace vornek {
namespace {

using Kind = ScreenSequence::Kind;

TEST(ScreenSequences, EachIsReadBackAsWhatItIs) {
  struct Case {
    std::string bytes;
    Kind kind;
    // Stays 1 where the sequence carries no count, and for unknown ones whatever number they hold.
    int count;
  };
  const Case cases[] = {
      {std::string(ControlSequence::kCup), Kind::kCup, 1},
      {std::string(ControlSequence::kEd2), Kind::kEd2, 1},
      {std::string(ControlSequence::kEd), Kind::kEd, 1},
      {cursorMove(CursorMove::kCuu, 3), Kind::kCuu, 3},
      {cursorMove(CursorMove::kCud, 1), Kind::kCud, 1},
      {cursorMove(CursorMove::kCuf, 79), Kind::kCuf, 79},
      {"\x1b[A", Kind::kCuu, 1},  // a count left out is 1
      {"\x1b[0C", Kind::kCuf, 1},
      // None of these does the program write.
      {"\x1b[1m", Kind::kUnknown, 1},
      {"\x1b[3J", Kind::kUnknown, 1},
      {"\x1b[1;1H", Kind::kUnknown, 1},
      {"\x1b[-2C", Kind::kUnknown, 1},
      {"\x1b"
       "c",
       Kind::kUnknown, 1},
  };
  for (const Case& c : cases) {
    // The tail shows that reading stops at the sequence's own last byte.
    const ScreenSequence read = readSequence(c.bytes + "rest");
    EXPECT_EQ(c.kind, read.kind) << c.bytes.substr(1);
    EXPECT_EQ(c.count, read.count) << c.bytes.substr(1);
    // ESC [ 0 C must take all 4 bytes, but ESC c only 1: the c is left to be read as text.
    const std::size_t length = c.bytes[1] == '[' ? c.bytes.size() : 1;
    EXPECT_EQ(length, read.length) << c.bytes.substr(1);
  }
  EXPECT_EQ(Kind::kIncomplete, readSequence("\x1b[12").kind);
  EXPECT_EQ(Kind::kIncomplete, readSequence("\x1b").kind);
}

// Every byte the line editor writes for an edit, as a console that does
// the sequences itself reads it: each escape begins a sequence of the list.
TEST(ScreenSequences, EveryEditWritesOnlySequencesOfTheList) {
  const std::string left = "\x1b[D";
  const std::string right = "\x1b[C";
  const std::string home = "\x1b[H";
  const std::string end = "\x1b[F";
  const std::string del = "\x1b[3~";
  const std::string backspace = "\x7f";
  const std::string wide = "\xe4\xb8\xad";  // two columns
  const std::string full(255, 'x');
  const std::string edits[] = {
      "12",
      "12" + left + "3",
      "123" + home + del + end + backspace,
      full + "y",  // refused at the limit: BEL
      full + home + right + del + end + backspace,
      std::string(77, 'a') + wide + wide + left + left + backspace,
      std::string(170, 'b') + home + "c" + end + left + left + left,
      "\x1b[A\x1b[B" + std::string(90, 'd') + home + home,
  };
  for (const std::string& keys : edits) {
    for (const char* lineEnd : {"\r\n", "\n"}) {
      LineEditor editor(2, lineEnd);
      std::string shown;
      // One byte a call, so an arrow key spans three calls and the editor must keep its state
      // between them.
      for (const char key : keys) {
        editor.feed(static_cast<unsigned char>(key), shown);
      }
      editor.redraw(shown);
      editor.moveToEnd(shown);
      std::vector<std::string> unknown;
      for (std::size_t at = shown.find(kEscapeCharacter);
           at != std::string::npos; at = shown.find(kEscapeCharacter, at)) {
        const ScreenSequence read =
            readSequence(std::string_view(shown).substr(at));
        // The whole output is already here, so an incomplete sequence could never be finished and
        // counts as a failure.
        if (read.kind == Kind::kUnknown || read.kind == Kind::kIncomplete) {
          unknown.push_back(shown.substr(at + 1, 8));
        }
        // At least one byte forward, as a length of 0 would find the same escape forever.
        at += read.length > 0 ? read.length : 1;
      }
      EXPECT_TRUE(unknown.empty())
          << keys.size() << " keys: " << ::testing::PrintToString(unknown);
    }
  }
}

}  // namespace
}  // namespace vornek
