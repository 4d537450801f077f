/*
 * Feeds keys to a LineEditor byte by byte and plays the bytes it emits into a model of the screen,
 * so that the editor's own text can be compared with what a user would see. Typing joins the two
 * and stops at the first outcome other than kEditing. A test that calls redraw or moveToEnd itself
 * must also feed the output to the screen, or the model falls out of step with the editor. The
 * expected rows rest on 80 columns, of which the prompt takes the first two, leaving 78 for text
 * in the first row.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_model.h"

namespace vornek {
namespace {

using testing::ScreenModel;

constexpr char kLeft[] = "\x1b[D";
constexpr char kRight[] = "\x1b[C";
constexpr char kHome[] = "\x1b[H";
constexpr char kEnd[] = "\x1b[F";
constexpr char kDelete[] = "\x1b[3~";
constexpr char kBackspace[] = "\x7f";

// An answer typed after "? " on a fresh screen, as the user sees it.
struct Typing {
  // The editor learns only the prompt's width, so the prompt itself has to be fed to the screen
  // here. The width is counted in bytes, which equals columns only for an ASCII prompt.
  explicit Typing(std::string prompt = "? ")
      : editor(static_cast<int>(prompt.size())) {
    screen.feed(prompt);
  }
  // Returns the outcome of the last byte fed; bytes after an ending key are dropped, and an empty
  // string gives kEditing.
  LineEditor::Outcome type(const std::string& keys) {
    LineEditor::Outcome outcome = LineEditor::Outcome::kEditing;
    for (char c : keys) {
      std::string out;
      // Where plain char is signed, 0xc3 is a negative value; the cast hands it over as 195.
      outcome = editor.feed(static_cast<unsigned char>(c), out);
      screen.feed(out);
      if (outcome != LineEditor::Outcome::kEditing) break;
    }
    return outcome;
  }
  LineEditor editor;
  ScreenModel screen;
};

struct EditCase {
  std::string keys;
  std::string text;
};

TEST(LineEditor, EditingKeysChangeTheAnswerAndTheScreenAlike) {
  // A hex escape swallows each hex digit after it, so "\x1a" "2" has to stay two literals; joined,
  // it would read as \x1a2.
  const EditCase cases[] = {
      {"12", "12"},
      {"12" + std::string(kBackspace), "1"},
      {"12\b", "1"},
      {std::string(kBackspace) + "7", "7"},
      {"13" + std::string(kLeft) + "2", "123"},
      {"13\x1bOD"
       "2",
       "123"},
      {"23" + std::string(kHome) + "1", "123"},
      {"23\x1b[1~"
       "1",
       "123"},
      {"12" + std::string(kHome) + kEnd + "3", "123"},
      {"12" + std::string(kHome) + kDelete, "2"},
      {"12" + std::string(kDelete), "12"},
      {"1" + std::string(kLeft) + kLeft + kRight + kRight + "2", "12"},
      {"ab" + std::string(kLeft) + kBackspace, "b"},
      // Control keys and other sequences are ignored, never inserted.
      {"1\t\x01\x02\x05\x0b\x0c\x0e\x1a"
       "2",
       "12"},
      {"1\x1b[A\x1b[B\x1b[5~\x1b[1;5D\x1b[200~"
       "2",
       "12"},
      {"1\x1bOP\x1b[15~\x1bx"
       "2",
       "12"},
      {"1\x04"
       "2",
       "12"},
      {"\xc3\xa9"
       "1",
       "1"},
  };
  for (const EditCase& c : cases) {
    Typing typing;
    // This also proves that no key ended the answer, such as 0x04 typed after the 1.
    EXPECT_EQ(LineEditor::Outcome::kEditing, typing.type(c.keys));
    EXPECT_EQ(c.text, typing.editor.text());
    ASSERT_FALSE(typing.screen.rows().empty());
    EXPECT_EQ("? " + c.text, typing.screen.rows()[0]);
  }
}

TEST(LineEditor, EndingKeys) {
  Typing enter;
  EXPECT_EQ(LineEditor::Outcome::kEnter, enter.type("5\r"));
  Typing lineFeed;
  EXPECT_EQ(LineEditor::Outcome::kEnter, lineFeed.type("5\n"));
  Typing brk;
  EXPECT_EQ(LineEditor::Outcome::kBreak, brk.type("12\x03"));
  EXPECT_EQ("12", brk.editor.text());
  Typing end;
  // 0x04 ends the input only while the answer is empty; after a character it is ignored, as the
  // table above shows.
  EXPECT_EQ(LineEditor::Outcome::kEnd, end.type("\x04"));
  Typing enterCutsASequence;
  EXPECT_EQ(LineEditor::Outcome::kEnter, enterCutsASequence.type("5\x1b[\r"));
}

TEST(LineEditor, LoneEscapeIsForgottenAfterTheWait) {
  Typing typing;
  typing.type("1\x1b");
  EXPECT_TRUE(typing.editor.inEscapeSequence());
  // Without the timeout the 2 would be taken as the rest of a sequence, as the x in "\x1bx" is.
  typing.editor.keyTimedOut();
  typing.type("2");
  EXPECT_EQ("12", typing.editor.text());
}

TEST(LineEditor, RefusesThe256thCharacterWithABell) {
  Typing typing;
  typing.type(std::string(255, 'a'));
  EXPECT_EQ(0, typing.screen.bells());
  typing.type("bc");
  EXPECT_EQ(2, typing.screen.bells());
  EXPECT_EQ(std::string(255, 'a'), typing.editor.text());
  // Room again after a deletion.
  typing.type(std::string(kBackspace) + "z");
  EXPECT_EQ(std::string(254, 'a') + "z", typing.editor.text());
  EXPECT_EQ(2, typing.screen.bells());
}

TEST(LineEditor, AFullAnswerSpansFourRows) {
  Typing typing;
  typing.type(std::string(255, 'a'));
  const auto rows = typing.screen.rows();
  // The prompt and answer take 2 + 255 = 257 columns, three full rows and 17 columns of a fourth.
  ASSERT_EQ(4u, rows.size());
  EXPECT_EQ("? " + std::string(78, 'a'), rows[0]);
  EXPECT_EQ(std::string(80, 'a'), rows[1]);
  EXPECT_EQ(std::string(80, 'a'), rows[2]);
  EXPECT_EQ(std::string(17, 'a'), rows[3]);
  EXPECT_EQ(3, typing.screen.cursorRow());
  EXPECT_EQ(17, typing.screen.cursorColumn());
}

TEST(LineEditor, EditingStaysRightAcrossRowEnds) {
  std::string answer;
  // Running digits make a tail shifted by one place visible, which a row of equal letters would
  // hide.
  for (int i = 0; i < 100; ++i) answer += static_cast<char>('0' + i % 10);
  Typing typing;
  typing.type(answer);
  // To the start, insert one character: the whole tail shifts across the
  // row end.
  typing.type(std::string(kHome) + "X");
  std::string expected = "X" + answer;
  EXPECT_EQ(expected, typing.editor.text());
  auto rows = typing.screen.rows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("? " + expected.substr(0, 78), rows[0]);
  EXPECT_EQ(expected.substr(78), rows[1]);
  EXPECT_EQ(0, typing.screen.cursorRow());
  EXPECT_EQ(3, typing.screen.cursorColumn());

  // Walk left across the row boundary from the end and delete there.
  typing.type(kEnd);
  // The cursor starts at index 101, so 24 steps reach 77, the last column of the first row.
  for (int i = 0; i < 24; ++i) typing.type(kLeft);  // onto index 77
  typing.type(kBackspace);                          // removes index 76
  expected.erase(76, 1);
  EXPECT_EQ(expected, typing.editor.text());
  rows = typing.screen.rows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("? " + expected.substr(0, 78), rows[0]);
  EXPECT_EQ(expected.substr(78), rows[1]);
  EXPECT_EQ(0, typing.screen.cursorRow());
  EXPECT_EQ(78, typing.screen.cursorColumn());

  // Shrinking to one row clears the second.
  for (int i = 0; i < 30; ++i) typing.type(kDelete);
  // Only 24 characters stand from index 76 on, so the last six Deletes find nothing to remove, and
  // erase cuts its count short in the same way. The 76 left and the prompt take 78 columns.
  expected.erase(76, 30);
  rows = typing.screen.rows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("? " + expected, rows[0]);
}

TEST(LineEditor, AnAnswerEndingAtTheRowEndNeedsNoLineEndOfItsOwn) {
  Typing typing;
  typing.type(std::string(78, 'a'));
  // 2 + 78 columns fill the row exactly, and the cursor already stands at the start of the next
  // one.
  EXPECT_TRUE(typing.editor.endsAtRowStart());
  EXPECT_EQ(0, typing.editor.endColumn());
  EXPECT_EQ(1, typing.screen.cursorRow());
  Typing shorter;
  shorter.type(std::string(77, 'a'));
  EXPECT_FALSE(shorter.editor.endsAtRowStart());
  EXPECT_EQ(79, shorter.editor.endColumn());
}

TEST(LineEditor, ARedrawShowsTheWholeAnswerAgainWithTheCursorInPlace) {
  const std::string answer(100, 'a');
  Typing typing;
  typing.type(answer + "b" + kHome + kRight);
  // Another program left the cursor on a fresh row.
  std::string out = "\r\n\r\n? ";
  // The prompt comes from the caller; redraw adds the answer and puts the cursor back at index 1.
  // Two line ends from row 0 make row 2 the first redrawn row.
  typing.editor.redraw(out);
  typing.screen.feed(out);
  const auto rows = typing.screen.rows();
  ASSERT_EQ(4u, rows.size());
  EXPECT_EQ("? " + answer.substr(0, 78), rows[2]);
  EXPECT_EQ(answer.substr(78) + "b", rows[3]);
  EXPECT_EQ(2, typing.screen.cursorRow());
  EXPECT_EQ(3, typing.screen.cursorColumn());
  // Editing goes on in the redrawn answer.
  typing.type("c");
  EXPECT_EQ("a" + std::string("c") + answer.substr(1) + "b",
            typing.editor.text());
  EXPECT_EQ("? ac" + answer.substr(0, 76), typing.screen.rows()[2]);
}

TEST(LineEditor, MoveToEndPutsTheCursorAfterTheLastCharacter) {
  Typing typing;
  typing.type(std::string(90, 'a') + kHome);
  std::string out;
  typing.editor.moveToEnd(out);
  typing.screen.feed(out);
  // 2 + 90 = 92 columns, so the end lies at column 12 of the second row.
  EXPECT_EQ(1, typing.screen.cursorRow());
  EXPECT_EQ(12, typing.screen.cursorColumn());
}

}  // namespace
}  // namespace vornek
