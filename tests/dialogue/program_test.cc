/*
 * Plays the dialogue, from single questions to whole runs, on a fake screen, keyboard, printer,
 * clock and random source. Answers and dice are queued first, then the questions run, and only
 * afterwards are the rows, the printer's bytes and the stored Character examined. Tests of one
 * question share a Dialogue, whose terminal screen records clears so that lastScreen can cut the
 * output at the last one. Whole runs go through play or playRun and are judged by exit status as
 * well.
 */
#include "dialogue/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace vornek {
namespace {

using Rows = std::vector<std::string>;
using testing::FakePlatform;
using testing::withConsole;

// The race screen up to its question; a test appends the answer rows it expects.
const Rows kRaceScreen = {"",
                          "Races:",
                          "1 - Half-elf",
                          "2 - Halfling",
                          "3 - Dwarf",
                          "4 - Elf",
                          "5 - Gnome",
                          "6 - Human",
                          "",
                          "What race is your character?"};

// The rows after the last screen clear of a terminal screen.
Rows lastScreen(const FakePlatform& fake) {
  const std::string bytes = fake.screenBytes();
  // Searching from the back finds the newest clear. With no clear at all, the whole output is
  // replayed from position 0.
  const std::size_t clear = bytes.rfind("\x1b[H\x1b[2J");
  testing::ScreenModel model;
  model.feed(bytes.substr(clear == std::string::npos ? 0 : clear));
  return model.rows();
}

// Plays a dialogue on a terminal screen (so clears are visible) with piped
// answers.
struct Dialogue {
  Dialogue() : fake(/*terminal=*/true) {
    fake.keyboard.keyboardMode = KeyboardMode::kLines;
  }
  FakePlatform fake;
  Character character;
};

// The character after one question answered once with `typed`; the
// question must not be asked again.
template <typename Ask>
Character answeredOnce(Ask ask, const char* typed, float race = 0) {
  Dialogue d;
  d.character.race = race;
  // One answer is queued and no more, so a question asked a second time runs out of input and
  // withConsole no longer returns -1.
  d.fake.answer({typed});
  const int status =
      withConsole(d.fake, [&](Console& c) { ask(c, d.character); });
  EXPECT_EQ(-1, status) << typed << " was asked for again";
  return d.character;
}

TEST(Program, StartScreen) {
  Dialogue d;
  d.fake.answer({"5"});
  withConsole(d.fake, [&](Console& c) {
    // askLevel asks on the screen as it finds it, so the clear and the heading are made here.
    c.screen().clearScreen();
    c.screen().writeText("AD&D 2nd Edition random charater generation.");
    c.screen().endLine();
    askLevel(c, d.character);
  });
  EXPECT_EQ((Rows{"AD&D 2nd Edition random charater generation.",
                  "What level is your character?", "? 5"}),
            lastScreen(d.fake));
  EXPECT_EQ(5.0f, d.character.level);
}

TEST(Program, LevelIsTakenAsTyped) {
  // An empty answer counts as 0, and no range is enforced: negative, fractional and huge levels
  // are stored unchanged.
  const std::pair<const char*, float> cases[] = {{"", 0},      {"-3", -3},
                                                 {"0", 0},     {"2.5", 2.5f},
                                                 {"100", 100}, {"1E30", 1e30f}};
  for (const auto& [typed, level] : cases) {
    EXPECT_EQ(level, answeredOnce(askLevel, typed).level) << typed;
  }
}

TEST(Program, RaceScreenRepeatsUntilTheRaceIsOneToSix) {
  Dialogue d;
  d.fake.answer({"", "0.9", "6.1", "-1", "7", "x", "2.5"});
  withConsole(d.fake, [&](Console& c) { askRace(c, d.character); });
  EXPECT_EQ(2.5f, d.character.race);
  // Five refusals by range, each a fresh screen; the unreadable answer
  // stays on the same screen.
  testing::ScreenModel model;
  model.feed(d.fake.screenBytes());
  // The first screen and one more for each of the five refused answers make six; "x" adds none.
  EXPECT_EQ(6, model.clears());
  Rows expected = kRaceScreen;
  for (const char* row : {"? x", "", "Redo from start", "? 2.5"}) {
    expected.push_back(row);
  }
  EXPECT_EQ(expected, lastScreen(d.fake));
}

TEST(Program, AnAcceptedRaceEndsTheRaceQuestion) {
  // The next screen is the class menu of that race, after one race screen.
  const std::pair<const char*, const char*> cases[] = {
      {"1", "1 - Fighter                    18 - Fighter/Cleric"},
      {"6", "1 - Fighter                    12 - Enchanter"},
      {"1.4", "1 - Fighter                    18 - Fighter/Cleric"},
      {"5.5", "1 - Fighter                    12 - Enchanter"},
  };
  for (const auto& [typed, firstMenuLine] : cases) {
    Dialogue d;
    d.fake.answer({typed, "1"});
    const int status = withConsole(d.fake, [&](Console& c) {
      askRace(c, d.character);
      askClass(c, d.character);
    });
    EXPECT_EQ(-1, status) << typed;
    testing::ScreenModel model;
    model.feed(d.fake.screenBytes());
    // One clear belongs to the race screen and one to the class screen; a race asked for twice
    // would add a third.
    EXPECT_EQ(2, model.clears()) << typed;
    const Rows rows = lastScreen(d.fake);
    ASSERT_GE(rows.size(), 2u) << typed;
    // Row 0 is the blank row above the menu, so the first menu line is row 1.
    EXPECT_EQ(firstMenuLine, rows[1]) << typed;
    EXPECT_EQ("? 1", rows.back()) << typed;
  }
}

TEST(Program, RaceBoundsAreAccepted) {
  for (const char* typed : {"1", "6", "1.5", "5.99"}) {
    // The race is stored with its fraction; rounding happens only when the class menu is chosen.
    EXPECT_EQ(std::stof(typed), answeredOnce(askRace, typed).race);
  }
}

TEST(Program, ClassMenuFollowsTheRaceRoundedHalfToEven) {
  // Ties go to the even neighbour: 1.5 and 2.5 both give 2, while 4.5 gives 4 and 5.5 gives 6.
  const std::pair<float, int> cases[] = {
      {1.0f, 1}, {1.4f, 1}, {1.5f, 2}, {2.5f, 2}, {3.0f, 3}, {3.5f, 4},
      {4.5f, 4}, {5.0f, 5}, {5.5f, 6}, {6.0f, 6}, {2.6f, 3},
  };
  for (const auto& [race, menu] : cases) {
    EXPECT_EQ(menu, classMenuNumber(race)) << race;
  }
}

TEST(Program, ClassScreenRepeatsUntilTheClassIsOneToThirtySix) {
  Dialogue d;
  d.character.race = 2.5f;  // Halfling menu
  // The range is tested on the answer as typed: 36.5 is refused although rounding to even would
  // bring it to 36. The empty answer counts as 0 and is refused too.
  d.fake.answer({"0.5", "36.5", "37", "", "2.5"});
  withConsole(d.fake, [&](Console& c) { askClass(c, d.character); });
  EXPECT_EQ(2.5f, d.character.characterClass);
  EXPECT_EQ(
      (Rows{"", "1 - Fighter", "5 - Cleric", "7 - Thief", "20 - Fighter/Thief",
            "", "What class is your character?", "? 2.5"}),
      lastScreen(d.fake));
}

TEST(Program, AnyClassFromOneToThirtySixIsAcceptedForAnyRace) {
  // 4 and 33 are absent from the Dwarf menu, yet both are taken: the menu is a list to read, not a
  // check.
  for (const char* typed : {"1", "36", "4", "33"}) {
    // Race 3, the Dwarf, has no Mage in its menu.
    EXPECT_EQ(std::stof(typed),
              answeredOnce(askClass, typed, /*race=*/3).characterClass);
  }
}

TEST(Program, PrintedCopyQuestionTakesTwoRows) {
  Dialogue d;
  d.fake.answer({"y"});
  withConsole(d.fake, [&](Console& c) { askPrintedCopy(c, d.character); });
  // The echo keeps the y as typed, although the stored answer becomes "Y".
  EXPECT_EQ((Rows{"Would you like the character information to be printed on "
                  "your printer as well",
                  "as on the screen?  (Y/N)", "? y"}),
            lastScreen(d.fake));
}

TEST(Program, PrintedCopyAnswerIsStoredExactly) {
  // Blanks around an unquoted answer are dropped, while quotes keep them. Only an answer that is
  // exactly "y" is raised to upper case; "yes" and "Yy" stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"Y", "Y"}, {"y", "Y"},       {"  y ", "Y"},  {"N", "N"},
      {"n", "N"}, {"yes", "yes"},   {"YES", "YES"}, {"Yy", "Yy"},
      {"", ""},   {"\" y\"", " y"}, {"x", "x"},
  };
  for (const auto& [typed, stored] : cases) {
    EXPECT_EQ(stored, answeredOnce(askPrintedCopy, typed).printAnswer) << typed;
  }
}

TEST(Program, OnlyYAndLowerYGiveAPrintedCopy) {
  const std::pair<std::string, bool> cases[] = {
      {"Y", true},       {"y", true},          {"  y ", true},
      {"\"Y\"", true},   {"YES", false},       {"yes", false},
      {"Yy", false},     {" yo", false},       {" yn", false},
      {"n", false},      {"N", false},         {"", false},
      {"\" y\"", false}, {"y\xc3\xa9", false}, {"\xc3\xbd", false},
  };
  for (const auto& [typed, copy] : cases) {
    FakePlatform fake;
    // Level 5, Human, Fighter, and then the answer under test.
    fake.answer({"5", "6", "1", typed});
    EXPECT_EQ(kExitNormal, fake.play()) << typed;
    if (copy) {
      EXPECT_EQ(0u, fake.printer.received.find("Human\r\nFighter\r\n"))
          << typed;
    } else {
      // Refusing the copy means that nothing is sent, not even an empty line.
      EXPECT_EQ(0, fake.printer.sends) << typed;
    }
    // The sheet must reach the screen with or without a copy; rfind with position 0 tests for a
    // prefix.
    EXPECT_EQ(0u, fake.rows().back().rfind("Hitpoints: ", 0)) << typed;
  }
}

TEST(Program, AWholeRunWithScriptedLuck) {
  Dialogue d;
  d.fake.answer({"12", "6", "1", "y"});
  // The rolls below are used up in this order, so a change in the order of the abilities shifts
  // each later result. A total above 18 discards all three dice: 6 + 6 + 6 ends as 22 and is
  // rolled again, 4 + 4 + 6 ends as 18 and stands.
  d.fake.roll(6, 6, 6);                         // strength 22: rolled again
  d.fake.roll(4, 4, 6);                         // strength 18
  d.fake.roll(3, 4, 5);                         // dexterity 12
  d.fake.roll(6, 6, 4);                         // constitution 19: rolled again
  d.fake.roll(5, 5, 4);                         // constitution 17, adjustment 3
  d.fake.roll(5, 5, 5);                         // intelligence 15
  d.fake.roll(2, 3, 4);                         // wisdom 9
  d.fake.roll(6, 6, 5);                         // charisma 17
  // 0.56 of 100 is 56, and counting from 1 makes it 57.
  d.fake.random.fractions.push_back(0.56f);     // percentile 57
  d.fake.random.fractions.push_back(5.5f / 9);  // hit die 7
  EXPECT_EQ(kExitNormal, d.fake.play());
  EXPECT_EQ(
      (Rows{
          "Human", "Fighter", "Level: 12", "Strength: 18 / 57",
          "(Hit: +2, Dmg: +3, Wgt: 160, Max: 305, op drs: 13, bb/lg: 25%)",
          "Dexterity: 12", "(rctn adj: 0, missile adj: 0, def adj: 0)",
          "Constitution: 17",
          "(HP: +2(+3), sys shk: 97%, res sur: 98%, pois: 0, regen: nil)",
          "Intelligence: 15",
          "(#lang: 4, spl lvl: 7, learn: 65%, spl/lvl: 11, immun: -)",
          "Wisdom: 9", "(def adj: 0, bonus: 0, fail: 20%, immun: -)",
          "Charisma: 17", "(max henchmen: 10, loyalty base: +6, rctn adj: +6)",
          "Hitpoints: 99",  // 9 x (7 + 3) + 3 x (12 - 9)
      }),
      lastScreen(d.fake));
  // The copy leaves out the bracketed detail rows, ends its lines with CR LF and keeps a blank
  // after each number.
  EXPECT_EQ(
      "Human\r\nFighter\r\nLevel: 12 \r\nStrength: 18 / 57 \r\n"
      "Dexterity: 12 \r\nConstitution: 17 \r\nIntelligence: 15 \r\n"
      "Wisdom: 9 \r\nCharisma: 17 \r\nHitpoints: 99 \r\n",
      d.fake.printer.received);
  // A single hit die draw serves all nine levels that count it; a draw for each level would push
  // the total past 26.
  EXPECT_EQ(3 * 8 + 2, d.fake.random.draws);  // eight attempts, then two
  EXPECT_TRUE(d.fake.random.fractions.empty());
}

TEST(Program, APipedRunIsATranscriptWithoutControlSequences) {
  FakePlatform fake;
  fake.answer({"5", "6", "1", "n"});
  EXPECT_EQ(kExitNormal, fake.play());
  const std::string bytes = fake.screenBytes();
  for (char c : bytes) {
    // Only line feeds and printable ASCII pass, so an escape byte or a carriage return fails here.
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
  }
  const Rows rows = fake.rows();
  const Rows start = {"AD&D 2nd Edition random charater generation.",
                      "What level is your character?", "? 5"};
  EXPECT_EQ(start, Rows(rows.begin(), rows.begin() + 3));
  EXPECT_EQ(1, fake.random.seeds);
  EXPECT_EQ("", fake.printer.received);
  // The printer is finished once even when no copy was asked for.
  EXPECT_EQ(1, fake.printer.finishes);
}

// A printer that notes what the user could see when its first line came.
struct WatchingPrinter : PrinterPort {
  explicit WatchingPrinter(const testing::RecordingScreen& watched)
      : screen(watched) {}
  PrinterFault send(std::string_view bytes) override {
    // While nothing has been received this is the first line, so the snapshot is taken before the
    // bytes are added.
    if (received.empty()) {
      shownAtFirstLine = screen.written;
      unshownAtFirstLine = screen.pending;
    }
    received += bytes;
    return PrinterFault::kNone;
  }
  PrinterFault finish() override { return PrinterFault::kNone; }
  // Held by reference, so the watched screen must outlive the printer.
  const testing::RecordingScreen& screen;
  std::string received;
  std::string shownAtFirstLine;
  std::string unshownAtFirstLine;
};

TEST(Program, TheSheetIsOnTheScreenBeforeTheCopyStarts) {
  FakePlatform fake;
  fake.answer({"5", "6", "1", "y"});
  WatchingPrinter printer(fake.screen);
  // Built by hand to put the watching printer in place of the fake's own.
  Platform platform{fake.screen, fake.keyboard, printer, fake.clock,
                    fake.random};
  EXPECT_EQ(kExitNormal, playRun(platform));
  ASSERT_EQ(0u, printer.received.find("Human\r\n"));
  EXPECT_EQ("", printer.unshownAtFirstLine);
  const std::string& shown = printer.shownAtFirstLine;
  // Keeps size() - 2 below from wrapping round.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ('\n', shown.back());
  // The search starts before the final line feed and so finds the one that ends the row above. If
  // there is none, npos + 1 wraps to 0, the start of the text.
  const std::size_t lastLine = shown.rfind('\n', shown.size() - 2) + 1;
  EXPECT_EQ(lastLine, shown.find("Hitpoints: ", lastLine)) << shown;
}

}  // namespace
}  // namespace vornek
