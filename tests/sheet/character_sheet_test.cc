/*
 * Runs the character sheet, its commentary tables and its printed copy against a fake platform and
 * compares the exact text that reaches the screen and the printer. Most sheet and copy tests start
 * from one sample character, change a few fields, run the code inside withConsole and then read
 * the fake's rows, raw bytes or printer. Rows come without their trailing blanks, so tests that
 * care about blanks or line ends compare the raw bytes. Failures are seen as an exit status
 * together with an error message on the screen. The tables are also tested directly, without a
 * character.
 */
#include "sheet/character_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/commentary.h"
#include "support/fake_platform.h"

namespace vornek {
namespace {

using Rows = std::vector<std::string>;
using testing::FakePlatform;
using testing::withConsole;

// The sample character that most tests alter. Race 6 and class 1 both have names, so its sheet
// starts with two name rows and the level is row 2; tests that index rows rely on that. Percentile
// 57 lies in the 51 to 75 row of the exceptional strength table. The hit point adjustment appears
// nowhere in the expected sheet: the (+3) beside Constitution 17 is part of that table row's fixed
// text.
Character humanFighter() {
  Character c;
  c.level = 5;
  c.race = 6;
  c.characterClass = 1;
  c.strength = 18;
  c.strengthPercentile = 57;
  c.dexterity = 10;
  c.constitution = 17;
  c.intelligence = 9;
  c.wisdom = 13;
  c.charisma = 11;
  c.hitPointAdjustment = 3;
  c.hitPoints = 50;
  return c;
}

// Uses a new platform for each call, so the rows hold one sheet and nothing from an earlier case.
// The exit status is dropped here, which is why a test of an aborted sheet calls withConsole
// itself.
Rows sheetRows(const Character& character) {
  FakePlatform fake;
  withConsole(fake, [&](Console& c) { showCharacterSheet(c, character); });
  return fake.rows();
}

// Pins the order of the whole sheet: each ability is followed directly by its commentary, while
// level and hit points have none. Other tests count on these positions, such as the charisma
// commentary at row 14.
TEST(CharacterSheet, AWholeSheet) {
  EXPECT_EQ(
      (Rows{
          "Human",
          "Fighter",
          "Level: 5",
          "Strength: 18 / 57",
          "(Hit: +2, Dmg: +3, Wgt: 160, Max: 305, op drs: 13, bb/lg: 25%)",
          "Dexterity: 10",
          "(rctn adj: 0, missile adj: 0, def adj: 0)",
          "Constitution: 17",
          "(HP: +2(+3), sys shk: 97%, res sur: 98%, pois: 0, regen: nil)",
          "Intelligence: 9",
          "(#lang: 2, spl lvl: 4, learn: 35%, spl/lvl: 6, immun: -)",
          "Wisdom: 13",
          "(def adj: 0, bonus: (1), fail: 0%, immun: -)",
          "Charisma: 11",
          "(max henchmen: 4, loyalty base: 0, rctn adj: 0)",
          "Hitpoints: 50",
      }),
      sheetRows(humanFighter()));
}

// The number items end in a blank before the line feed, which the rows do not show. The line feed
// in front of each searched text also pins the start of the line, so an item with something before
// it would not match.
TEST(CharacterSheet, ItemsKeepTheirBlanks) {
  FakePlatform fake;
  withConsole(fake, [&](Console& c) { showCharacterSheet(c, humanFighter()); });
  const std::string bytes = fake.screenBytes();
  EXPECT_NE(std::string::npos, bytes.find("\nLevel: 5 \n"));
  EXPECT_NE(std::string::npos, bytes.find("\nStrength: 18 / 57 \n"));
  EXPECT_NE(std::string::npos, bytes.find("\nHitpoints: 50 \n"));
}

// One character's strength and the two neighbouring rows it must produce. The field commentary
// holds whatever row follows the strength line, which is the next ability when the table has no
// row for the strength.
struct StrengthCase {
  float characterClass;
  float strength;
  float percentile;
  std::string strengthLine;
  std::string commentary;
};

// Covers both forms of the strength line and the table each one leads to. Percentile 2 falls in
// the 1 to 50 row, 100 is written as 00 and has a row of its own, and percentile 0 gives the plain
// form without a slash.
TEST(CharacterSheet, StrengthLineAndItsCommentary) {
  // Shared by the three classes with strength 18 and percentile 0: they get the plain table's row
  // for 18, not a row of the exceptional table.
  const std::string row18 =
      "(Hit: +1, Dmg: +2, Wgt: 110, Max: 255, op drs: 11, bb/lg: 16%)";
  // The last two cases lie just outside the plain table, which runs from 2 to 18. Strengths 1 and
  // 19 still get their own line, but no commentary, so Dexterity: 10 comes next.
  const StrengthCase cases[] = {
      {1, 18, 2, "Strength: 18 / 2",
       "(Hit: +1, Dmg: +3, Wgt: 135, Max: 280, op drs: 12, bb/lg: 20%)"},
      {1, 18, 100, "Strength: 18 / 00",
       "(Hit: +3, Dmg: +6, Wgt: 335, Max: 480, op drs: 16(6), bb/lg: 40%)"},
      {17.5f, 18, 91, "Strength: 18 / 91",
       "(Hit: +2, Dmg: +5, Wgt: 235, Max: 380, op drs: 15(3), bb/lg: 35%)"},
      {4, 18, 0, "Strength: 18", row18},
      {16, 18, 0, "Strength: 18", row18},
      {26, 18, 0, "Strength: 18", row18},
      {1, 17, 0, "Strength: 17",
       "(Hit: +1, Dmg: +1, Wgt: 85, Max: 220, op drs: 10, bb/lg: 13%)"},
      {4, 1, 0, "Strength: 1", "Dexterity: 10"},
      {4, 19, 0, "Strength: 19", "Dexterity: 10"},
  };
  for (const StrengthCase& c : cases) {
    Character character = humanFighter();
    character.characterClass = c.characterClass;
    character.strength = c.strength;
    character.strengthPercentile = c.percentile;
    const Rows rows = sheetRows(character);
    // Looks for the whole row, so Strength: 18 does not match Strength: 18 / 2.
    const auto line = std::find(rows.begin(), rows.end(), c.strengthLine);
    // Must stop the test on failure, since the next check reads the row after this one. When the
    // line is found there is always such a row, because the strength line is never the last of a
    // sheet.
    ASSERT_NE(rows.end(), line) << c.strengthLine;
    EXPECT_EQ(c.commentary, *(line + 1)) << c.strengthLine;
    // Exactly one strength line may appear: a sheet that wrote both the exceptional and the plain
    // form would pass the search above but fail here.
    EXPECT_EQ(1, std::count_if(rows.begin(), rows.end(), [](const auto& r) {
                return r.rfind("Strength:", 0) == 0;
              }));
  }
}

// A race or class value that has no name leaves no empty row behind; the rows below move up. The
// race stays 2.5 for the second half, so both names are missing there and the level becomes row 0.
TEST(CharacterSheet, ValuesWithoutANameLeaveOutTheirLine) {
  Character character = humanFighter();
  character.race = 2.5f;
  Rows rows = sheetRows(character);
  EXPECT_EQ("Fighter", rows[0]);
  character.characterClass = 17.5f;  // no name, but exceptional strength
  rows = sheetRows(character);
  EXPECT_EQ("Level: 5", rows[0]);
  EXPECT_EQ("Strength: 18 / 57", rows[1]);
}

// A number that is not negative has a blank where the minus sign would stand, hence Level: 0 but
// Level:-2. Large values go over to an exponent, as 1E+30 does, unlike the hit points in the next
// test.
TEST(CharacterSheet, LevelsAreWrittenInTheNumberForm) {
  const std::pair<float, std::string> cases[] = {{-2, "Level:-2"},
                                                 {2.5f, "Level: 2.5"},
                                                 {0, "Level: 0"},
                                                 {1e30f, "Level: 1E+30"}};
  for (const auto& [level, line] : cases) {
    Character character = humanFighter();
    character.level = level;
    // Row 2, as the two name rows of the sample character come first.
    EXPECT_EQ(line, sheetRows(character)[2]);
  }
}

// Hit points are written out in full on both the screen and the paper, where the level's form
// would turn to an exponent for large values. The cases are whole numbers that a float holds
// exactly; 2147483520 is the largest float below 2 to the power 31, so it is the last that fits a
// signed 32-bit integer.
TEST(CharacterSheet, HitPointsAreWrittenWithAllTheirDigits) {
  const std::pair<float, std::string> cases[] = {
      {50, "Hitpoints: 50 "},
      {-15, "Hitpoints:-15 "},
      {9999999, "Hitpoints: 9999999 "},
      {15000007, "Hitpoints: 15000007 "},
      {-10000000, "Hitpoints:-10000000 "},
      {2147483520.0f, "Hitpoints: 2147483520 "},
  };
  for (const auto& [hitPoints, line] : cases) {
    Character character = humanFighter();
    character.hitPoints = hitPoints;
    FakePlatform fake;
    withConsole(fake, [&](Console& c) {
      showCharacterSheet(c, character);
      printCharacterCopy(c, character);
      c.finishRun();
    });
    // Both outputs are read after the run, since the copy goes to the printer alone and leaves the
    // sheet's last line at the end of the screen bytes.
    const std::string screen = fake.screenBytes();
    // Cuts out the last line: the search starts at size - 2 to skip the final line feed, finds the
    // one that ends the line before, and the text starts one past it.
    EXPECT_EQ(line + "\n",
              screen.substr(screen.rfind('\n', screen.size() - 2) + 1));
    const std::string& copy = fake.printer.received;
    // The same cut works with CR LF, because size - 2 is then the final carriage return and the
    // search goes on back to the previous line's end.
    EXPECT_EQ(line + "\r\n",
              copy.substr(copy.rfind('\n', copy.size() - 2) + 1));
  }
}

// 3e9 is greater than 2147483647, the largest signed 32-bit value. The sheet up to that point
// stays on the screen, and the run ends with an error in place of the hit points line.
TEST(CharacterSheet, HitPointsBeyondThirtyTwoBitsAbortBeforeTheirLine) {
  Character character = humanFighter();
  character.hitPoints = 3e9f;
  FakePlatform fake;
  const int status =
      withConsole(fake, [&](Console& c) { showCharacterSheet(c, character); });
  EXPECT_EQ(kExitError, status);
  const Rows rows = fake.rows();
  // A whole sheet has 16 rows. Without the hit points 15 remain, rows 0 to 14; an empty row and
  // the message make 17. The assertion guards the fixed indexes below.
  ASSERT_EQ(17u, rows.size());
  EXPECT_EQ("(max henchmen: 4, loyalty base: 0, rctn adj: 0)", rows[14]);
  EXPECT_EQ("", rows[15]);
  EXPECT_EQ(
      "Overflow in module VORNEK!  at address " + failureAddress("Overflow"),
      rows[16]);
}

// A value to look up in one table and the full line it must write, without the line feed.
struct RowCase {
  CommentaryTable table;
  float value;
  std::string text;
};

// Every row of every table, by value, with its whole text: both values of
// an either-or row and both ends of a range.
const RowCase kEveryRow[] = {
    {exceptionalStrengthCommentary, 1,
     "(Hit: +1, Dmg: +3, Wgt: 135, Max: 280, op drs: 12, bb/lg: 20%)"},
    {exceptionalStrengthCommentary, 50,
     "(Hit: +1, Dmg: +3, Wgt: 135, Max: 280, op drs: 12, bb/lg: 20%)"},
    {exceptionalStrengthCommentary, 51,
     "(Hit: +2, Dmg: +3, Wgt: 160, Max: 305, op drs: 13, bb/lg: 25%)"},
    {exceptionalStrengthCommentary, 75,
     "(Hit: +2, Dmg: +3, Wgt: 160, Max: 305, op drs: 13, bb/lg: 25%)"},
    {exceptionalStrengthCommentary, 76,
     "(Hit: +2, Dmg: +4, Wgt: 185, Max: 330, op drs: 14, bb/lg: 30%)"},
    {exceptionalStrengthCommentary, 90,
     "(Hit: +2, Dmg: +4, Wgt: 185, Max: 330, op drs: 14, bb/lg: 30%)"},
    {exceptionalStrengthCommentary, 91,
     "(Hit: +2, Dmg: +5, Wgt: 235, Max: 380, op drs: 15(3), bb/lg: 35%)"},
    {exceptionalStrengthCommentary, 99,
     "(Hit: +2, Dmg: +5, Wgt: 235, Max: 380, op drs: 15(3), bb/lg: 35%)"},
    {exceptionalStrengthCommentary, 100,
     "(Hit: +3, Dmg: +6, Wgt: 335, Max: 480, op drs: 16(6), bb/lg: 40%)"},
    {strengthCommentary, 2,
     "(Hit: -3, Dmg: -2, Wgt: 1, Max: 5, op drs: 1, bb/lg: 0%)"},
    {strengthCommentary, 3,
     "(Hit: -3, Dmg: -1, Wgt: 5, Max: 10, op drs: 2, bb/lg: 0%)"},
    {strengthCommentary, 4,
     "(Hit: -2, Dmg: -1, Wgt: 10, Max: 25, op drs: 3, bb/lg: 0%)"},
    {strengthCommentary, 5,
     "(Hit: -2, Dmg: -1, Wgt: 10, Max: 25, op drs: 3, bb/lg: 0%)"},
    {strengthCommentary, 6,
     "(Hit: -1, Dmg: 0, Wgt: 20, Max: 55, op drs: 4, bb/lg: 0%)"},
    {strengthCommentary, 7,
     "(Hit: -1, Dmg: 0, Wgt: 20, Max: 55, op drs: 4, bb/lg: 0%)"},
    {strengthCommentary, 8,
     "(Hit: 0, Dmg: 0, Wgt: 35, Max: 90, op drs: 5, bb/lg: 1%)"},
    {strengthCommentary, 9,
     "(Hit: 0, Dmg: 0, Wgt: 35, Max: 90, op drs: 5, bb/lg: 1%)"},
    {strengthCommentary, 10,
     "(Hit: 0, Dmg: 0, Wgt: 40, Max: 115, op drs: 6, bb/lg: 2%)"},
    {strengthCommentary, 11,
     "(Hit: 0, Dmg: 0, Wgt: 40, Max: 115, op drs: 6, bb/lg: 2%)"},
    {strengthCommentary, 12,
     "(Hit: 0, Dmg: 0, Wgt: 45, Max: 140, op drs: 7, bb/lg: 4%)"},
    {strengthCommentary, 13,
     "(Hit: 0, Dmg: 0, Wgt: 45, Max: 140, op drs: 7, bb/lg: 4%)"},
    {strengthCommentary, 14,
     "(Hit: 0, Dmg: 0, Wgt: 55, Max: 170, op drs: 8, bb/lg: 7%)"},
    {strengthCommentary, 15,
     "(Hit: 0, Dmg: 0, Wgt: 55, Max: 170, op drs: 8, bb/lg: 7%)"},
    {strengthCommentary, 16,
     "(Hit: 0, Dmg: +1, Wgt: 70, Max: 195, op drs: 9, bb/lg: 10%)"},
    {strengthCommentary, 17,
     "(Hit: +1, Dmg: +1, Wgt: 85, Max: 220, op drs: 10, bb/lg: 13%)"},
    {strengthCommentary, 18,
     "(Hit: +1, Dmg: +2, Wgt: 110, Max: 255, op drs: 11, bb/lg: 16%)"},
    {dexterityCommentary, 3, "(rctn adj: -3, missile adj: -3, def adj: +4)"},
    {dexterityCommentary, 4, "(rctn adj: -2, missile adj: -2, def adj: +3)"},
    {dexterityCommentary, 5, "(rctn adj: -1, missile adj: -1, def adj: +2)"},
    {dexterityCommentary, 6, "(rctn adj: 0, missile adj: 0, def adj: +1)"},
    {dexterityCommentary, 7, "(rctn adj: 0, missile adj: 0, def adj: 0)"},
    {dexterityCommentary, 14, "(rctn adj: 0, missile adj: 0, def adj: 0)"},
    {dexterityCommentary, 15, "(rctn adj: 0, missile adj: 0, def adj: -1)"},
    {dexterityCommentary, 16, "(rctn adj: +1, missile adj: +1, def adj: -2)"},
    {dexterityCommentary, 17, "(rctn adj: +2, missile adj: +2, def adj: -3)"},
    {dexterityCommentary, 18, "(rctn adj: +2, missile adj: +2, def adj: -4)"},
    {dexterityCommentary, 19, "(rctn adj: +3, missile adj: +3, def adj: -4)"},
    {constitutionCommentary, 2,
     "(HP: -2, sys shk: 30%, res sur: 35%, pois: -1, regen: nil)"},
    {constitutionCommentary, 3,
     "(HP: -2, sys shk: 35%, res sur: 40%, pois: 0, regen: nil)"},
    {constitutionCommentary, 4,
     "(HP: -1, sys shk: 40%, res sur: 45%, pois: 0, regen: nil)"},
    {constitutionCommentary, 5,
     "(HP: -1, sys shk: 45%, res sur: 50%, pois: 0, regen: nil)"},
    {constitutionCommentary, 6,
     "(HP: -1, sys shk: 50%, res sur: 55%, pois: 0, regen: nil)"},
    {constitutionCommentary, 7,
     "(HP: 0, sys shk: 55%, res sur: 60%, pois: 0, regen: nil)"},
    {constitutionCommentary, 8,
     "(HP: 0, sys shk: 60%, res sur: 65%, pois: 0, regen: nil)"},
    {constitutionCommentary, 9,
     "(HP: 0, sys shk: 65%, res sur: 70%, pois: 0, regen: nil)"},
    {constitutionCommentary, 10,
     "(HP: 0, sys shk: 70%, res sur: 75%, pois: 0, regen: nil)"},
    {constitutionCommentary, 11,
     "(HP: 0, sys shk: 75%, res sur: 80%, pois: 0, regen: nil)"},
    {constitutionCommentary, 12,
     "(HP: 0, sys shk: 80%, res sur: 85%, pois: 0, regen: nil)"},
    {constitutionCommentary, 13,
     "(HP: 0, sys shk: 85%, res sur: 90%, pois: 0, regen: nil)"},
    {constitutionCommentary, 14,
     "(HP: 0, sys shk: 88%, res sur: 92%, pois: 0, regen: nil)"},
    {constitutionCommentary, 15,
     "(HP: +1, sys shk: 90%, res sur: 94%, pois: 0, regen: nil)"},
    {constitutionCommentary, 16,
     "(HP: +2, sys shk: 95%, res sur: 96%, pois: 0, regen: nil)"},
    {constitutionCommentary, 17,
     "(HP: +2(+3), sys shk: 97%, res sur: 98%, pois: 0, regen: nil)"},
    {constitutionCommentary, 18,
     "(HP: +2(+4), sys shk: 99%, res sur: 98%, pois: 0, regen: nil)"},
    {constitutionCommentary, 19,
     "(HP: +2(+5), sys shk: 99%, res sur: 100%, pois: +1, regen: nil)"},
    {intelligenceCommentary, 1,
     "(#lang: 1, spl lvl: -, learn: -, spl/lvl: -, immun: -)"},
    {intelligenceCommentary, 8,
     "(#lang: 1, spl lvl: -, learn: -, spl/lvl: -, immun: -)"},
    {intelligenceCommentary, 9,
     "(#lang: 2, spl lvl: 4, learn: 35%, spl/lvl: 6, immun: -)"},
    {intelligenceCommentary, 10,
     "(#lang: 2, spl lvl: 5, learn: 40%, spl/lvl: 7, immun: -)"},
    {intelligenceCommentary, 11,
     "(#lang: 2, spl lvl: 5, learn: 45%, spl/lvl: 7, immun: -)"},
    {intelligenceCommentary, 12,
     "(#lang: 3, spl lvl: 6, learn: 50%, spl/lvl: 7, immun: -)"},
    {intelligenceCommentary, 13,
     "(#lang: 3, spl lvl: 6, learn: 55%, spl/lvl: 9, immun: -)"},
    {intelligenceCommentary, 14,
     "(#lang: 4, spl lvl: 7, learn: 60%, spl/lvl: 9, immun: -)"},
    {intelligenceCommentary, 15,
     "(#lang: 4, spl lvl: 7, learn: 65%, spl/lvl: 11, immun: -)"},
    {intelligenceCommentary, 16,
     "(#lang: 5, spl lvl: 8, learn: 70%, spl/lvl: 11, immun: -)"},
    {intelligenceCommentary, 17,
     "(#lang: 6, spl lvl: 8, learn: 75%, spl/lvl: 14, immun: -)"},
    {intelligenceCommentary, 18,
     "(#lang: 7, spl lvl: 9, learn: 85%, spl/lvl: 18, immun: -)"},
    {intelligenceCommentary, 19,
     "(#lang: 8, spl lvl: 9, learn: 95%, spl/lvl: All, immun: 1)"},
    {wisdomCommentary, 2, "(def adj: -4, bonus: -, fail: 60%, immun: -)"},
    {wisdomCommentary, 3, "(def adj: -3, bonus: -, fail: 50%, immun: -)"},
    {wisdomCommentary, 4, "(def adj: -2, bonus: -, fail: 45%, immun: -)"},
    {wisdomCommentary, 5, "(def adj: -1, bonus: -, fail: 40%, immun: -)"},
    {wisdomCommentary, 6, "(def adj: -1, bonus: -, fail: 35%, immun: -)"},
    {wisdomCommentary, 7, "(def adj: -1, bonus: -, fail: 30%, immun: -)"},
    {wisdomCommentary, 8, "(def adj: 0, bonus: -, fail: 25%, immun: -)"},
    {wisdomCommentary, 9, "(def adj: 0, bonus: 0, fail: 20%, immun: -)"},
    {wisdomCommentary, 10, "(def adj: 0, bonus: 0, fail: 15%, immun: -)"},
    {wisdomCommentary, 11, "(def adj: 0, bonus: 0, fail: 10%, immun: -)"},
    {wisdomCommentary, 12, "(def adj: 0, bonus: 0, fail: 5%, immun: -)"},
    {wisdomCommentary, 13, "(def adj: 0, bonus: (1), fail: 0%, immun: -)"},
    {wisdomCommentary, 14, "(def adj: 0, bonus: (1,1), fail: 0%, immun: -)"},
    {wisdomCommentary, 15, "(def adj: +1, bonus: (1,1,2), fail: 0%, immun: -)"},
    {wisdomCommentary, 16,
     "(def adj: +2, bonus: (1,1,2,2), fail: 0%, immun: -)"},
    {wisdomCommentary, 17,
     "(def adj: +3, bonus: (1,1,2,2,3), fail: 0%, immun: -)"},
    {wisdomCommentary, 18,
     "(def adj: +4, bonus: (1,1,2,2,3,4), fail: 0%, immun: -)"},
    {charismaCommentary, 2,
     "(max henchmen: 1, loyalty base: -7, rctn adj: -6)"},
    {charismaCommentary, 3,
     "(max henchmen: 1, loyalty base: -6, rctn adj: -5)"},
    {charismaCommentary, 4,
     "(max henchmen: 1, loyalty base: -5, rctn adj: -4)"},
    {charismaCommentary, 5,
     "(max henchmen: 2, loyalty base: -4, rctn adj: -3)"},
    {charismaCommentary, 6,
     "(max henchmen: 2, loyalty base: -3, rctn adj: -2)"},
    {charismaCommentary, 7,
     "(max henchmen: 3, loyalty base: -2, rctn adj: -1)"},
    {charismaCommentary, 8, "(max henchmen: 3, loyalty base: -1, rctn adj: 0)"},
    {charismaCommentary, 9, "(max henchmen: 4, loyalty base: 0, rctn adj: 0)"},
    {charismaCommentary, 10, "(max henchmen: 4, loyalty base: 0, rctn adj: 0)"},
    {charismaCommentary, 11, "(max henchmen: 4, loyalty base: 0, rctn adj: 0)"},
    {charismaCommentary, 12, "(max henchmen: 5, loyalty base: 0, rctn adj: 0)"},
    {charismaCommentary, 13,
     "(max henchmen: 5, loyalty base: 0, rctn adj: +1)"},
    {charismaCommentary, 14,
     "(max henchmen: 6, loyalty base: +1, rctn adj: +2)"},
    {charismaCommentary, 15,
     "(max henchmen: 7, loyalty base: +3, rctn adj: +3)"},
    {charismaCommentary, 16,
     "(max henchmen: 8, loyalty base: +4, rctn adj: +5)"},
    {charismaCommentary, 17,
     "(max henchmen: 10, loyalty base: +6, rctn adj: +6)"},
    {charismaCommentary, 18,
     "(max henchmen: 15, loyalty base: +8, rctn adj: +7)"},
};

// Each case writes to an empty screen and the raw bytes are compared whole. A value that matched
// no row, or two rows, would therefore fail, and so would a trailing blank: commentary lines,
// unlike the number items, have none.
TEST(Commentary, EveryRowByValueWithItsWholeText) {
  for (const RowCase& c : kEveryRow) {
    FakePlatform fake;
    withConsole(fake, [&](Console& con) {
      writeCommentary(con.screen(), c.table, c.value);
    });
    EXPECT_EQ(c.text + "\n", fake.screenBytes()) << c.value;
  }
}

// Tests the edges of the ranges, values just outside the tables and values between whole numbers.
// What a fraction gives depends on the row: dexterity 6.5 already belongs to the range up to 14,
// strength 4.5 matches neither value of the row for 4 and 5, and exceptional strength 50.5 gets
// two lines, the first of them from the row that ends at 50.
TEST(Commentary, BoundariesOfTheTables) {
  // The field first need only be the beginning of the first row, and it is not looked at when no
  // lines are expected.
  struct Case {
    CommentaryTable table;
    float value;
    int lines;
    std::string first;
  };
  const Case cases[] = {
      {exceptionalStrengthCommentary, 50, 1, "(Hit: +1, Dmg: +3"},
      {exceptionalStrengthCommentary, 51, 1, "(Hit: +2, Dmg: +3"},
      {exceptionalStrengthCommentary, 75, 1, "(Hit: +2, Dmg: +3"},
      {exceptionalStrengthCommentary, 76, 1, "(Hit: +2, Dmg: +4"},
      {exceptionalStrengthCommentary, 90, 1, "(Hit: +2, Dmg: +4"},
      {exceptionalStrengthCommentary, 91, 1, "(Hit: +2, Dmg: +5"},
      {exceptionalStrengthCommentary, 99, 1, "(Hit: +2, Dmg: +5"},
      {exceptionalStrengthCommentary, 100, 1, "(Hit: +3, Dmg: +6"},
      {exceptionalStrengthCommentary, 50.5f, 2, "(Hit: +1, Dmg: +3"},
      {exceptionalStrengthCommentary, 0, 0, ""},
      {exceptionalStrengthCommentary, 101, 0, ""},
      {dexterityCommentary, 6, 1, "(rctn adj: 0, missile adj: 0, def adj: +1)"},
      {dexterityCommentary, 6.5f, 1,
       "(rctn adj: 0, missile adj: 0, def adj: 0)"},
      {dexterityCommentary, 7, 1, "(rctn adj: 0, missile adj: 0, def adj: 0)"},
      {dexterityCommentary, 14, 1, "(rctn adj: 0, missile adj: 0, def adj: 0)"},
      {dexterityCommentary, 15, 1,
       "(rctn adj: 0, missile adj: 0, def adj: -1)"},
      {dexterityCommentary, 20, 0, ""},
      {intelligenceCommentary, 0, 0, ""},
      {intelligenceCommentary, 8, 1, "(#lang: 1, spl lvl: -, learn: -"},
      {intelligenceCommentary, 9, 1, "(#lang: 2, spl lvl: 4"},
      {intelligenceCommentary, 20, 0, ""},
      {strengthCommentary, 4.5f, 0, ""},
      {constitutionCommentary, 20, 0, ""},
      {wisdomCommentary, 19, 0, ""},
      {charismaCommentary, 19, 0, ""},
      {charismaCommentary, 10, 1,
       "(max henchmen: 4, loyalty base: 0, rctn adj: 0)"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    withConsole(fake, [&](Console& con) {
      writeCommentary(con.screen(), c.table, c.value);
    });
    const Rows rows = fake.rows();
    // Ends the test before rows[0] is read from a result that may be empty. No match writes
    // nothing at all, not even an empty line.
    ASSERT_EQ(static_cast<std::size_t>(c.lines), rows.size()) << c.value;
    if (c.lines > 0) {
      // Position 0 means the row starts with the text; finding it further along is not enough.
      EXPECT_EQ(0u, rows[0].find(c.first)) << c.value;
    }
  }
}

// The copy has the names, the items and their trailing blanks as on the sheet, but no commentary,
// and each line ends in CR LF where the screen gets a line feed alone.
TEST(PrintedCopy, SheetLinesWithoutCommentaryEndedByCrLf) {
  FakePlatform fake;
  withConsole(fake, [&](Console& c) {
    printCharacterCopy(c, humanFighter());
    c.finishRun();
  });
  EXPECT_EQ(
      "Human\r\nFighter\r\nLevel: 5 \r\nStrength: 18 / 57 \r\n"
      "Dexterity: 10 \r\nConstitution: 17 \r\nIntelligence: 9 \r\n"
      "Wisdom: 13 \r\nCharisma: 11 \r\nHitpoints: 50 \r\n",
      fake.printer.received);
  // Printing leaves no trace on the screen when it succeeds, so whatever the failure tests find
  // there comes from the error message.
  EXPECT_EQ("", fake.screenBytes());
}

// The copy follows the sheet's rules for missing parts: no line for a race without a name, and no
// slash for a plain strength. Hit points are printed as a whole number, so 51.5 comes out as 52.
TEST(PrintedCopy, PlainStrengthAndMissingRace) {
  Character character = humanFighter();
  character.race = 2.5f;
  character.strength = 17;
  character.strengthPercentile = 0;
  character.hitPoints = 51.5f;
  FakePlatform fake;
  withConsole(fake, [&](Console& c) { printCharacterCopy(c, character); });
  EXPECT_EQ(
      "Fighter\r\nLevel: 5 \r\nStrength: 17 \r\n"
      "Dexterity: 10 \r\nConstitution: 17 \r\nIntelligence: 9 \r\n"
      "Wisdom: 13 \r\nCharisma: 11 \r\nHitpoints: 52 \r\n",
      fake.printer.received);
}

// A fault in the middle of the copy ends the run at once. What was sent before it stays printed,
// and each kind of fault has its own message on the screen.
TEST(PrintedCopy, APrinterFailureEndsTheRunAfterWhatWasPrinted) {
  const std::pair<PrinterFault, std::string> cases[] = {
      {PrinterFault::kUnavailable, "Device unavailable"},
      {PrinterFault::kTimeout, "Device timeout"},
      {PrinterFault::kOutOfPaper, "Out of paper"},
      {PrinterFault::kFault, "Device fault"},
      {PrinterFault::kIoError, "Device I/O error"},
  };
  for (const auto& [fault, message] : cases) {
    FakePlatform fake;
    // The third send fails, so only the race and class lines arrive and the level line is the
    // first one lost.
    fake.printer.failOnSend = 3;
    fake.printer.fault = fault;
    const int status = withConsole(
        fake, [&](Console& c) { printCharacterCopy(c, humanFighter()); });
    EXPECT_EQ(kExitError, status);
    EXPECT_EQ("Human\r\nFighter\r\n", fake.printer.received);
    // The copy itself shows nothing, so the screen holds just the empty row and the message. The
    // address is looked up by the message text, as it differs from one failure to another in the
    // test's support code or may do so.
    EXPECT_EQ((Rows{"", message + " in module VORNEK!  at address " +
                            failureAddress(message)}),
              fake.rows());
  }
}

// Here every line is accepted and the fault comes only at the end, when finishRun has the printer
// complete the copy. The run must still end with an error, although the paper already holds the
// whole text.
TEST(PrintedCopy, AFailureWhenTheCopyIsCompletedEndsTheRunAfterIt) {
  const std::pair<PrinterFault, std::string> cases[] = {
      {PrinterFault::kTimeout, "Device timeout"},
      {PrinterFault::kOutOfPaper, "Out of paper"},
      {PrinterFault::kIoError, "Device I/O error"},
  };
  for (const auto& [fault, message] : cases) {
    FakePlatform fake;
    fake.printer.finishFault = fault;
    const int status = withConsole(fake, [&](Console& c) {
      printCharacterCopy(c, humanFighter());
      c.finishRun();
    });
    EXPECT_EQ(kExitError, status);
    // Completion is tried once and not repeated after its failure.
    EXPECT_EQ(1, fake.printer.finishes);
    // The last line arrived in full, which sets this case apart from a fault during a send.
    EXPECT_TRUE(fake.printer.received.ends_with("Hitpoints: 50 \r\n"));
    EXPECT_EQ((Rows{"", message + " in module VORNEK!  at address " +
                            failureAddress(message)}),
              fake.rows());
  }
}

}  // namespace
}  // namespace vornek
