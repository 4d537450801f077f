#include "text/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// An answer typed after "? " on a fresh screen, as the user sees it; with a
// question, after "? " on the row below it.
struct Typing {
  explicit Typing(std::string prompt = "? ", std::string lineEnd = "\r\n",
                  std::string question = "")
      : editor(static_cast<int>(prompt.size()), lineEnd),
        screen(0, /*lineFeedReturns=*/lineEnd == "\n") {
    if (!question.empty()) screen.feed(question + lineEnd);
    screen.feed(prompt);
  }
  LineEditor::Outcome type(const std::string& keys) {
    LineEditor::Outcome outcome = LineEditor::Outcome::kEditing;
    for (char c : keys) {
      std::string out;
      outcome = editor.feed(static_cast<unsigned char>(c), out);
      screen.feed(out);
      shown += out;
      if (outcome != LineEditor::Outcome::kEditing) break;
    }
    return outcome;
  }
  LineEditor editor;
  ScreenModel screen;
  std::string shown;  ///< every byte the editor emitted
};

struct EditCase {
  std::string keys;
  std::string text;
};

TEST(LineEditor, EditingKeysChangeTheAnswerAndTheScreenAlike) {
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
       "\xc3\xa9"
       "1"},
  };
  for (const EditCase& c : cases) {
    Typing typing;
    EXPECT_EQ(LineEditor::Outcome::kEditing, typing.type(c.keys));
    EXPECT_EQ(c.text, typing.editor.text());
    ASSERT_FALSE(typing.screen.rows().empty());
    EXPECT_EQ("? " + c.text, typing.screen.rows()[0]);
  }
}

// UTF-8 keys: each character is one character of the answer.
constexpr char kEAcute[] = "\xc3\xa9";        // é, one column
constexpr char kSun[] = "\xe6\x97\xa5";       // 日, two columns
constexpr char kBook[] = "\xe6\x9c\xac";      // 本, two columns
constexpr char kGrin[] = "\xf0\x9f\x98\x80";  // 😀, two columns

struct Utf8Case {
  std::string keys;
  std::string text;
  int cursorColumn;
  int bells;
};

TEST(LineEditor, AUtf8CharacterIsOneCharacterOfTheAnswer) {
  const std::string e = kEAcute, sun = kSun, book = kBook, grin = kGrin;
  const Utf8Case cases[] = {
      {e, e, 3, 0},
      {sun + book, sun + book, 6, 0},
      {sun + book + kBackspace, sun, 4, 0},
      {sun + book + kLeft + "x", sun + "x" + book, 5, 0},
      {sun + book + kLeft + kLeft + kRight + "x", sun + "x" + book, 5, 0},
      {sun + book + kHome + kDelete, book, 2, 0},
      {e + grin + "1" + kLeft + kLeft + kBackspace, grin + "1", 2, 0},
      {"5" + e, "5" + e, 4, 0},
      // Bytes that form no character are refused with a beep.
      {"\xff", "", 2, 1},
      {"\x80"
       "1",
       "1", 3, 1},
      {"\xc3"
       "1",
       "1", 3, 1},
      {"\xc0\xaf", "", 2, 2},           // an overlong slash
      {"\xed\xa0\x80", "", 2, 3},       // a surrogate
      {"\xf4\x90\x80\x80", "", 2, 4},   // above U+10FFFF
      {"\xe6\x97" + e, e, 3, 1},        // a character cut short
      {"\xe6\x97\x1b[D" + e, e, 3, 1},  // by a key
      // A C1 control is a control key: ignored without a beep.
      {"1\xc2\x85"
       "2",
       "12", 4, 0},
      // Alt with a UTF-8 character is ignored like Alt with a key.
      {"1\x1b" + e + "2", "12", 4, 0},
  };
  for (const Utf8Case& c : cases) {
    Typing typing;
    EXPECT_EQ(LineEditor::Outcome::kEditing, typing.type(c.keys));
    EXPECT_EQ(c.text, typing.editor.text());
    EXPECT_EQ(c.bells, typing.screen.bells()) << c.text;
    EXPECT_EQ(0, typing.screen.brokenBytes()) << c.text;
    ASSERT_FALSE(typing.screen.rows().empty());
    EXPECT_EQ(c.text.empty() ? "?" : "? " + c.text, typing.screen.rows()[0]);
    EXPECT_EQ(0, typing.screen.cursorRow()) << c.text;
    EXPECT_EQ(c.cursorColumn, typing.screen.cursorColumn()) << c.text;
  }
}

// Characters of no width: they take no column and stay with the character
// before them.
constexpr char kAcute[] = "\xcc\x81";               // U+0301, combining acute
constexpr char kGrave[] = "\xcc\x80";               // U+0300, combining grave
constexpr char kZeroWidthSpace[] = "\xe2\x80\x8b";  // U+200B
constexpr char kEmojiStyle[] = "\xef\xb8\x8f";      // U+FE0F

TEST(LineEditor, ACharacterOfNoWidthStaysWithTheOneBeforeIt) {
  const std::string acute = kAcute, grave = kGrave, zws = kZeroWidthSpace;
  const std::string left = kLeft, right = kRight, home = kHome;
  const Utf8Case cases[] = {
      // Shown on the character before it; the cursor moves over both.
      {"e" + acute + "x" + left + right + "z", "e" + acute + "xz", 5, 0},
      {"e" + zws + "x" + left + right + "z", "e" + zws + "xz", 5, 0},
      {"e" + acute + "x" + left + left + right + "y", "e" + acute + "yx", 4, 0},
      {"e" + acute + grave + left + "a", "ae" + acute + grave, 3, 0},
      {kSun + std::string(kEmojiStyle) + "a",
       kSun + std::string(kEmojiStyle) + "a", 5, 0},
      // Typed in the middle, it joins the character before the cursor.
      {"ex" + left + acute, "e" + acute + "x", 3, 0},
      // Deleted with the character it stays with.
      {"e" + acute + kBackspace, "", 2, 0},
      {"e" + acute + "x" + home + kDelete, "x", 2, 0},
      {"ae" + acute + left + kBackspace, "e" + acute, 2, 0},
      // With no character before it, it is refused.
      {acute, "", 2, 1},
      {"x" + home + zws, "x", 2, 1},
      // With Alt it is ignored like any other character.
      {"1\x1b" + acute + "2", "12", 4, 0},
  };
  for (const Utf8Case& c : cases) {
    Typing typing;
    EXPECT_EQ(LineEditor::Outcome::kEditing, typing.type(c.keys));
    EXPECT_EQ(c.text, typing.editor.text());
    EXPECT_EQ(c.bells, typing.screen.bells()) << c.text;
    ASSERT_FALSE(typing.screen.rows().empty());
    EXPECT_EQ(c.text.empty() ? "?" : "? " + c.text, typing.screen.rows()[0]);
    EXPECT_EQ(0, typing.screen.cursorRow()) << c.text;
    EXPECT_EQ(c.cursorColumn, typing.screen.cursorColumn()) << c.text;
  }
}

TEST(LineEditor, ACharacterOfNoWidthStaysOnTheRowOfTheOneBeforeIt) {
  // The row is full after the last character: the mark goes on it all the
  // same, and the next character starts the next row.
  const std::string a78(78, 'a');
  Typing full;
  full.type(a78 + kAcute);
  EXPECT_EQ((std::vector<std::string>{"? " + a78 + kAcute}),
            full.screen.rows());
  EXPECT_EQ(1, full.screen.cursorRow());
  EXPECT_EQ(0, full.screen.cursorColumn());
  full.type("b");
  EXPECT_EQ((std::vector<std::string>{"? " + a78 + kAcute, "b"}),
            full.screen.rows());

  // A wide character that started the next row takes its mark along.
  const std::string a77(77, 'a');
  Typing wrapped;
  wrapped.type(a77 + kSun + kEmojiStyle + "c");
  EXPECT_EQ((std::vector<std::string>{"? " + a77,
                                      kSun + std::string(kEmojiStyle) + "c"}),
            wrapped.screen.rows());
  EXPECT_EQ(3, wrapped.screen.cursorColumn());
}

TEST(LineEditor, ACharacterOfNoWidthCountsTowardsTheLimit) {
  Typing typing;
  typing.type(std::string(254, 'a') + kAcute + kAcute + "b");
  EXPECT_EQ(std::string(254, 'a') + kAcute, typing.editor.text());
  EXPECT_EQ(2, typing.screen.bells());
}

TEST(LineEditor, TheLimitCountsCharactersNotBytes) {
  std::string answer;
  for (int i = 0; i < 255; ++i) answer += kEAcute;
  Typing typing;
  typing.type(answer + kSun);
  EXPECT_EQ(answer, typing.editor.text());
  EXPECT_EQ(1, typing.screen.bells());
}

TEST(LineEditor, AWideCharacterThatDoesNotFitStartsTheNextRow) {
  const std::string a77(77, 'a');
  Typing typing;
  typing.type(a77 + kSun);  // "? " and 77 characters leave one column
  EXPECT_EQ((std::vector<std::string>{"? " + a77, kSun}), typing.screen.rows());
  EXPECT_EQ(1, typing.screen.cursorRow());
  EXPECT_EQ(2, typing.screen.cursorColumn());
  EXPECT_EQ(2, typing.editor.endColumn());

  // Inserting in front pushes it on, deleting pulls the row back: the
  // column it leaves behind is blank again.
  typing.type(std::string(kHome) + "b");
  EXPECT_EQ((std::vector<std::string>{"? b" + a77, kSun}),
            typing.screen.rows());
  typing.type(kBackspace);
  EXPECT_EQ((std::vector<std::string>{"? " + a77, kSun}), typing.screen.rows());
  typing.type(std::string(kEnd) + kBackspace);
  EXPECT_EQ((std::vector<std::string>{"? " + a77}), typing.screen.rows());
  EXPECT_EQ(79, typing.screen.cursorColumn());

  Typing filling;
  std::string wide;
  for (int i = 0; i < 39; ++i) wide += kSun;
  filling.type(wide);  // 78 columns after "? ": the row is full
  EXPECT_TRUE(filling.editor.endsAtRowStart());
  EXPECT_EQ(1, filling.screen.cursorRow());
  EXPECT_EQ(0, filling.screen.cursorColumn());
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
  EXPECT_EQ(LineEditor::Outcome::kEnd, end.type("\x04"));
  Typing enterCutsASequence;
  EXPECT_EQ(LineEditor::Outcome::kEnter, enterCutsASequence.type("5\x1b[\r"));
}

TEST(LineEditor, AnLfRightAfterTheCrOfTheLastAnswerBelongsToItsEnter) {
  struct Case {
    bool afterCarriageReturn;
    std::string keys;
    std::string text;
    bool endedByCarriageReturn;
  };
  const Case cases[] = {
      {true, "\n5\r", "5", true},  // the rest of a CR LF, then the answer
      {true, "\n\n", "", false},   // a second LF is an Enter of its own
      {true, "5\n", "5", false},   // an LF after a key ends the answer
      {false, "\n", "", false},    // an LF alone is an Enter
      {false, "\r", "", true},     // so is a CR alone
      {true, "\r", "", true},
  };
  for (const Case& c : cases) {
    LineEditor editor(2, "\r\n", c.afterCarriageReturn);
    LineEditor::Outcome outcome = LineEditor::Outcome::kEditing;
    for (char key : c.keys) {
      std::string out;
      outcome = editor.feed(static_cast<unsigned char>(key), out);
      if (outcome != LineEditor::Outcome::kEditing) break;
    }
    EXPECT_EQ(LineEditor::Outcome::kEnter, outcome) << c.keys;
    EXPECT_EQ(c.text, editor.text()) << c.keys;
    EXPECT_EQ(c.endedByCarriageReturn, editor.endedByCarriageReturn())
        << c.keys;
  }
}

TEST(LineEditor, LoneEscapeIsForgottenAfterTheWait) {
  Typing typing;
  typing.type("1\x1b");
  EXPECT_TRUE(typing.editor.inEscapeSequence());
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
  expected.erase(76, 30);
  rows = typing.screen.rows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("? " + expected, rows[0]);
}

TEST(LineEditor, InsertingOnTheLastColumnRedrawsFromTheAnswersFirstRow) {
  // The cursor on column 80 of the first row of a wrapped answer: the
  // redraw starts on that row, not on the question's above it.
  const std::string answer(100, 'a');
  Typing typing("? ", "\r\n", "NAME");
  typing.type(answer + kHome);
  for (int i = 0; i < 77; ++i) typing.type(kRight);
  EXPECT_EQ(79, typing.screen.cursorColumn());
  typing.type("X");
  const std::string expected = answer.substr(0, 77) + "X" + answer.substr(77);
  EXPECT_EQ(expected, typing.editor.text());
  EXPECT_EQ((std::vector<std::string>{"NAME", "? " + expected.substr(0, 78),
                                      expected.substr(78)}),
            typing.screen.rows());
  EXPECT_EQ(2, typing.screen.cursorRow());
  EXPECT_EQ(0, typing.screen.cursorColumn());
}

TEST(LineEditor, RowsBreakWithTheLineEndGiven) {
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    Typing typing("? ", lineEnd);
    typing.type(std::string(100, 'a') + kHome + "b");
    const std::string& shown = typing.shown;
    // Typed on to the row end, then redrawn across it once.
    std::size_t breaks = 0;
    for (std::size_t at = shown.find(lineEnd); at != std::string::npos;
         at = shown.find(lineEnd, at + 1)) {
      ++breaks;
    }
    EXPECT_EQ(2u, breaks);
    EXPECT_EQ(std::string::npos, shown.find(lineEnd == "\n" ? "\r\n" : "\r\r"));
    EXPECT_EQ((std::vector<std::string>{"? b" + std::string(77, 'a'),
                                        std::string(23, 'a')}),
              typing.screen.rows());
  }
}

TEST(LineEditor, AnAnswerEndingAtTheRowEndNeedsNoLineEndOfItsOwn) {
  Typing typing;
  typing.type(std::string(78, 'a'));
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
  EXPECT_EQ(1, typing.screen.cursorRow());
  EXPECT_EQ(12, typing.screen.cursorColumn());
}

}  // namespace
}  // namespace vornek
